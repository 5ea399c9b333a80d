// The look at each line runs over the line as the scanner read it once
// more with a few flags of its own: the brace depth (braces the scanner
// counted are the ones left in the buffer), what the outermost brace
// belongs to (a body, an initializer or a declaration), the last token (so
// that a name in a declarator's place, a member after "." or "->" and a
// label are told apart from a use), and the state of a "#define". It
// records nothing in the trees itself: candidates and tables wait in the
// store until resolve_references knows the definitions of every file.
#include <array>
#include <cstring>

#include "references/references_rules.h"

namespace analyser {

using namespace referencing;

namespace {

// What each byte is to the look at a line: the start of a name, a digit,
// a blank, or anything else.
enum : uint8_t { OTHER_BYTE, NAME_START, DIGIT, BLANK };
// Bytes that go on a name, for the loops that pass over one.
constexpr uint8_t NAME_BIT = 0x10;

constexpr std::array<uint8_t, 256> make_bytes() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = NAME_START | NAME_BIT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = NAME_START | NAME_BIT;
  t['_'] = NAME_START | NAME_BIT;
  for (int c = '0'; c <= '9'; ++c) t[c] = DIGIT | NAME_BIT;
  t[' '] = t['\t'] = BLANK;
  return t;
}

constexpr std::array<uint8_t, 256> BYTES = make_bytes();

inline uint8_t byte_class(char c) { return BYTES[static_cast<uint8_t>(c)] & 0x0f; }

inline bool is_name_char(char c) { return (BYTES[static_cast<uint8_t>(c)] & NAME_BIT) != 0; }

inline bool is_blank(char c) { return byte_class(c) == BLANK; }

// True when `name` is a macro that pastes, of the store's own or of the
// files' shared list.
bool pastes(const ReferenceStore& store, std::string_view name) {
  if (store.shared_pasting != nullptr && name_map_find(*store.shared_pasting, name) != nullptr)
    return true;
  return !store.pasting.empty() && store.pasting.count(std::string(name)) != 0;
}

}  // namespace

void note_references(ReferenceStore& store, const char* line, ReferenceComment comment,
                     int32_t depth, int32_t line_number, bool new_line, TreeEntry* before,
                     TreeLists& lists) {
  State& st = store.line_state;
  // The fields looked at for every byte, kept here (the line's bytes could
  // be any object to the compiler) and stored back at the end.
  State::Last last_token = st.last;
  char last_punct = st.last_punct;
  bool paren_after_word = st.paren_after_word;
  bool skip_next_name = st.skip_next_name;
  // Where this line's own entries stand: a name the scanner recorded from
  // this line moves the place that later candidates follow.
  TreeEntry* place = before;
  int i = 0;
  if (comment == REFERENCE_LINE_COMMENT) i = static_cast<int>(std::strlen(line));
  if (comment == REFERENCE_BLOCK_COMMENT) {
    const char* end = std::strstr(line, "*/");
    i = end != nullptr ? static_cast<int>(end - line) + 2 : static_cast<int>(std::strlen(line));
  }
  while (is_blank(line[i])) ++i;
  bool directive = false;  // a preprocessor line other than a macro's head
  bool define_name_next = false;
  if (new_line) {
    bool continued = st.in_macro && st.macro_parens < 0;  // see the end
    if (!continued) st.in_macro = false;
    if (st.macro_parens < 0) st.macro_parens = 0;
    if (line[i] == '#' && !continued) {
      int j = i + 1;
      while (is_blank(line[j])) ++j;
      if (std::strncmp(line + j, "define", 6) == 0 && !is_name_char(line[j + 6])) {
        define_name_next = true;
        i = j + 6;
      } else {
        directive = true;
      }
    }
  }
  if (depth <= 0) {
    depth = 0;
    if (st.region != State::NONE) st.region = State::NONE;
  } else if (st.region == State::NONE) {
    st.region = State::BODY;
  }
  const bool statements = !directive && !define_name_next && !st.in_macro;
  // Where this line's part of a macro's replacement text begins (-1: none).
  int text_from = st.in_macro ? i : -1;
  // A preprocessor line leaves the tokens around it as they were: "#if X"
  // inside an initializer does not make the next name a declarator's.
  const State::Last last_before = last_token;
  const char punct_before = last_punct;
  const bool paren_before = paren_after_word;
  const bool skip_before = skip_next_name;
  for (; line[i] != '\0';) {
    char c = line[i];
    uint8_t kind = byte_class(c);
    if (kind == BLANK) {
      ++i;
      while (is_blank(line[i])) ++i;
      continue;
    }
    if (kind == NAME_START) {
      int j = i;
      while (is_name_char(line[j])) ++j;
      std::string_view name(line + i, static_cast<size_t>(j - i));
      int k = j;
      while (is_blank(line[k])) ++k;
      char next = line[k];
      TreeEntry* upcoming = place != nullptr ? place->next : lists.physical_head;
      if (upcoming != nullptr && upcoming->name[0] == c &&
          std::strncmp(upcoming->name, name.data(), name.size()) == 0 &&
          upcoming->name[name.size()] == '\0')
        place = upcoming;
      if (depth == 0 && statements) st.saw_token = true;
      bool keyword = name.size() <= 9 && expression_keyword(name);
      if (next == '(' && !st.in_macro && !directive && !define_name_next && !keyword) {
        bool in_a_body = depth > 0 && st.region == State::BODY;
        bool starts_statement = depth == 0 && statements &&
                                (last_token == State::START ||
                                 (last_token == State::PUNCT &&
                                  (last_punct == ';' || last_punct == '}' || last_punct == ')')));
        if ((in_a_body && pastes(store, name)) || starts_statement)
          note_macro_use(store, name, line + k, line_number, place, !in_a_body);
      }
      if (define_name_next) {
        define_name_next = false;
        if (line[j] == '(') {
          st.macro_name.assign(name);
          st.macro_head = true;
          st.macro_parens = 0;
          st.macro_parameters.clear();
        } else {
          // An object-like macro's replacement text is read as a body too:
          // the functions it names or calls follow each use of it.
          st.macro_name.assign(name);
          st.macro_parameters.clear();
          st.in_macro = true;
          st.body = ++store.bodies;
          make_room(store.macros, 1, sizeof(ReferenceMacro));
          store.macros.push_back({st.macro_name, store.file_index, st.body, {}, true, {}, {}});
          text_from = j;
        }
      } else if (st.macro_head) {
        try {
          st.macro_parameters.emplace_back(name);
        } catch (const std::bad_alloc&) {
          out_of_memory();
        }
      } else if (!directive && (next != '(' || st.in_macro) && !keyword && !skip_next_name) {
        // In a macro's replacement text the scanner records no calls: a
        // function named there, called or not, is a reference.
        bool member = last_token == State::PUNCT && last_punct == '.';
        bool declarator = last_token == State::WORD || last_token == State::DECLARATOR;
        bool label = next == ':' && line[k + 1] != ':' &&
                     (last_token == State::START ||
                      (last_token == State::PUNCT &&
                       (last_punct == ';' || last_punct == '{' || last_punct == '}')));
        bool in_body = (depth > 0 && st.region == State::BODY) || st.in_macro;
        if (in_body) {
          if (declarator && !member && !st.in_macro) {
            // A member of a struct declared in the body is no local.
            if (st.members_depth == 0 || depth < st.members_depth) add_local(st, name, depth);
          } else if (!st.in_macro && (is(name, "struct") || is(name, "union"))) {
            st.aggregate_next = true;
          } else if (!member && !label && !statement_word(name) && !is_local(st, name) &&
                     !(st.in_macro && is_parameter(st, name)))
            add_candidate(store, name, line_number, place);
        } else if (depth == 0 || st.region == State::TABLE) {
          if (st.in_initializer) {
            if (!member && !declarator) add_table_name(store, name);
          } else if (declarator && depth == 0) {
            if (st.parameter_parens == 0) st.declared.assign(name);
            add_local(st, name);  // a parameter, for the body that may follow
          }
        }
      }
      skip_next_name = keyword && (is(name, "case") || is(name, "goto"));
      last_token = keyword ? State::EXPRESSION_WORD : State::WORD;
      paren_after_word = false;
      i = j;
      continue;
    }
    if (kind == DIGIT) {  // a number: an operand
      while (is_name_char(line[i]) || line[i] == '.') ++i;
      last_token = State::PUNCT;
      last_punct = '0';
      skip_next_name = false;
      continue;
    }
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '/' && (line[i + 1] == '/' || line[i + 1] == '*')) {  // a comment
      if (line[i + 1] == '/') break;
      const char* end = std::strstr(line + i + 2, "*/");
      if (end == nullptr) break;
      i = static_cast<int>(end - line) + 2;
      continue;
    }
    if (c == '"' || c == '\'') {  // a literal: an operand, passed over
      int j = i + 1;
      while (line[j] != '\0' && line[j] != c) j += line[j] == '\\' && line[j + 1] != '\0' ? 2 : 1;
      i = line[j] == c ? j + 1 : j;
      last_token = State::PUNCT;
      last_punct = '0';
      skip_next_name = false;
      paren_after_word = false;
      continue;
    }
    // The "{" of a body after a K&R head's declarations follows nothing
    // since their ";": it does not count as a token before itself.
    if (depth == 0 && statements && c != '{') st.saw_token = true;
    State::Last last = State::PUNCT;
    char punct = c;
    switch (c) {
      case '{':
        if (depth == 0) {
          st.region = region_of_brace(st);
          if (st.region == State::BODY && !st.in_macro) st.body = ++store.bodies;
          if (st.region != State::TABLE && statements) end_statement(store);
          if (depth == 0 && statements) st.saw_token = true;
        }
        ++depth;
        if (st.aggregate_next && st.region == State::BODY && st.members_depth == 0)
          st.members_depth = depth;
        st.aggregate_next = false;
        break;
      case '}':
        if (depth > 0 && st.region == State::BODY) {
          forget_locals_below(st, depth - 1);
          if (depth == st.members_depth) {
            st.members_depth = 0;
            last = State::WORD;  // "struct { ... } s": s is declared
          }
        }
        if (depth > 0 && --depth == 0) {
          bool declaration = st.region == State::OTHER;
          if (st.region == State::BODY && statements) {
            end_statement(store);
            forget_locals(st);
          }
          st.region = State::NONE;
          // After "struct s { ... }" the declaration goes on: what follows
          // is declared as after a type's name.
          if (declaration) last = State::WORD;
        }
        break;
      case ';':
        st.aggregate_next = false;
        if (depth == 0 && statements) {
          end_statement(store);
          forget_locals(st);
        }
        break;
      case ',':
        // Another declarator of a file-scope declaration: it holds only its
        // own initializer's names, and its name is declared as the first's.
        if (depth == 0 && statements && st.file_parens == 0 &&
            (st.in_initializer || !st.declared.empty())) {
          if (st.in_initializer) end_statement(store);
          st.saw_token = true;
          last = State::WORD;
        }
        break;
      case '=': {
        st.aggregate_next = false;
        char before_char = i > 0 ? line[i - 1] : ' ';
        if (line[i + 1] == '=') {
          ++i;
        } else if (std::strchr("=!<>+-*/%&|^", before_char) == nullptr && depth == 0 &&
                   statements && !st.in_initializer) {
          st.saw_equals = true;
          st.in_initializer = true;
          st.table.name = st.declared;
        }
        break;
      }
      case '(':
        if (st.macro_head) ++st.macro_parens;
        if (depth == 0 && statements) {
          // A parameter list, unlike a declarator's "(*name)", holds names
          // that are not the one declared.
          int k = i + 1;
          while (is_blank(line[k])) ++k;
          ++st.file_parens;
          if (st.parameter_parens == 0 && line[k] != '*' && line[k] != '^')
            st.parameter_parens = st.file_parens;
        }
        paren_after_word = last_token == State::WORD;
        last_token = State::PUNCT;
        last_punct = '(';
        ++i;
        continue;
      case ')':
        st.aggregate_next = false;  // "(struct s *)p" is a cast
        if (depth == 0 && statements && st.file_parens > 0) {
          if (st.parameter_parens == st.file_parens) st.parameter_parens = 0;
          --st.file_parens;
        }
        if (st.macro_head && --st.macro_parens <= 0) {
          st.macro_head = false;
          st.macro_parens = 0;
          st.in_macro = true;
          st.body = ++store.bodies;
          make_room(store.macros, 1, sizeof(ReferenceMacro));
          store.macros.push_back(
              {st.macro_name, store.file_index, st.body, {}, false, st.macro_parameters, {}});
          text_from = i + 1;
        }
        if (depth == 0 && statements) st.saw_close_paren = true;
        break;
      case '*':
        if (last_token == State::WORD || last_token == State::DECLARATOR ||
            (last_token == State::PUNCT && last_punct == '(' && paren_after_word)) {
          last = State::DECLARATOR;
          paren_after_word = paren_after_word && last_token != State::WORD;
        }
        break;
      case '.':
        break;
      case '>':
        if (i > 0 && line[i - 1] == '-') punct = '.';  // "->" as "."
        break;
      default:
        break;
    }
    if (c != '*' || last != State::DECLARATOR) paren_after_word = false;
    last_token = last;
    last_punct = punct;
    skip_next_name = false;
    ++i;
  }
  if (!statements) {
    last_token = last_before;
    last_punct = punct_before;
    paren_after_word = paren_before;
    skip_next_name = skip_before;
  }
  st.last = last_token;
  st.last_punct = last_punct;
  st.paren_after_word = paren_after_word;
  st.skip_next_name = skip_next_name;
  // A macro's body goes on to the next line after a backslash at the end;
  // macro_parens below 0 carries that to the next line's start.
  if (st.in_macro || st.macro_head) {
    int end = static_cast<int>(std::strlen(line));
    while (end > 0 && is_blank(line[end - 1])) --end;
    bool goes_on = end > 0 && line[end - 1] == '\\';
    if (st.in_macro && !store.macros.empty() && store.macros.back().body == st.body) {
      // The replacement text, kept for the macros that paste.
      ReferenceMacro& macro = store.macros.back();
      if (text_from >= 0 && text_from < end - (goes_on ? 1 : 0)) {
        make_room(macro.text, static_cast<size_t>(end - text_from) + 1, 1);
        macro.text.append(line + text_from,
                          static_cast<size_t>(end - (goes_on ? 1 : 0) - text_from));
        macro.text += ' ';
      }
      if (!goes_on && macro.text.find("##") != std::string::npos) {
        try {
          store.pasting.insert(macro.name);
        } catch (const std::bad_alloc&) {
          out_of_memory();
        }
      }
    }
    if (goes_on && st.in_macro) st.macro_parens = -1;
    if (!(end > 0 && line[end - 1] == '\\') && st.macro_head) {
      st.macro_head = false;  // a head that never closed ends its line
    }
  }
}

}  // namespace analyser
