// The look for references rides on the scanner's own loop: the scanner
// knows where comments and literals are, and hands over each token that
// starts outside them (a name, a number, a literal's opening quote, a
// punctuator); the look reads from there only what the token needs (a
// name's end and the character after it) and says where the next token it
// wants may start. It keeps a few flags of its own: the brace depth, what
// the outermost brace belongs to (a body, an initializer or a
// declaration), the last token (so that a name in a declarator's place, a
// member after "." or "->" and a label are told apart from a use), and the
// state of a "#define". It records nothing in the trees itself: candidates
// and tables wait in the store until resolve_references knows the
// definitions of every file. A candidate's place in the Physical Tree is
// settled at its line's end, once the scanner has made that line's entries.
#include <array>
#include <cstring>

#include "references_rules.h"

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

}  // namespace

int32_t begin_reference_line(ReferenceStore& store, const char* line, ReferenceComment comment,
                             int32_t depth, int32_t line_number, bool new_line,
                             TreeEntry* before) {
  State& st = store.line_state;
  ReferenceLine& ln = store.line;
  ln.line_number = line_number;
  ln.before = before;
  ln.first_candidate = static_cast<uint32_t>(store.candidates.size());
  ln.names = 0;
  ln.placed = 0;
  // Nothing of a line that begins in a "//" comment or in a block comment
  // that does not close is looked at: the scanner stays inside.
  constexpr int32_t NOWHERE = LINE_BUFFER_CHARS + 1;
  int32_t i = 0;
  if (comment == REFERENCE_LINE_COMMENT) i = NOWHERE;
  if (comment == REFERENCE_BLOCK_COMMENT) {
    const char* end = std::strstr(line, "*/");
    i = end != nullptr ? static_cast<int32_t>(end - line) + 2 : NOWHERE;
  }
  if (i != NOWHERE)
    while (is_blank(line[i])) ++i;
  ln.directive = false;
  ln.define_name_next = false;
  if (new_line) {
    bool continued = st.in_macro && st.macro_parens < 0;  // see the end
    if (!continued) st.in_macro = false;
    if (st.macro_parens < 0) st.macro_parens = 0;
    if (i != NOWHERE && line[i] == '#' && !continued) {
      int32_t j = i + 1;
      while (is_blank(line[j])) ++j;
      if (std::strncmp(line + j, "define", 6) == 0 && !is_name_char(line[j + 6])) {
        ln.define_name_next = true;
        i = j + 6;
      } else {
        ln.directive = true;
      }
    }
  }
  if (depth <= 0) {
    depth = 0;
    if (st.region != State::NONE) st.region = State::NONE;
  } else if (st.region == State::NONE) {
    st.region = State::BODY;
  }
  ln.depth = depth;
  ln.statements = !ln.directive && !ln.define_name_next && !st.in_macro;
  // Whether the line as read ends with a backslash, for a macro's head or
  // body that may go on (read now: the scanner blanks some bytes of it).
  ln.ends_with_backslash = false;
  if (ln.define_name_next || st.in_macro || st.macro_head) {
    int32_t end = static_cast<int32_t>(std::strlen(line));
    while (end > 0 && is_blank(line[end - 1])) --end;
    ln.ends_with_backslash = end > 0 && line[end - 1] == '\\';
  }
  return i;
}

namespace {

// What a name means to the look, where more than the last token may
// change: a macro's name or parameter, a local's declaration, a candidate,
// a table's name. `j` is the name's end, `k` the first non-blank after it.
[[gnu::noinline]] void name_rules(ReferenceStore& store, const char* line, int32_t i, int32_t j,
                                  int32_t k, uint8_t token, bool keyword) {
  State& st = store.line_state;
  ReferenceLine& ln = store.line;
  std::string_view name(line + i, static_cast<size_t>(j - i));
  char next = line[k];
  if (ln.define_name_next) {
    ln.define_name_next = false;
    if (line[j] == '(') {
      st.macro_name.assign(name);
      st.macro_head = true;
      st.macro_parens = 0;
      st.macro_parameters.clear();
    } else {
      ln.directive = true;  // an object-like macro has no body
    }
  } else if (st.macro_head) {
    try {
      st.macro_parameters.emplace_back(name);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  } else if (!ln.directive && (next != '(' || st.in_macro) && !keyword && !st.skip_next_name) {
    // In a macro's replacement text the scanner records no calls: a
    // function named there, called or not, is a reference.
    State::Last last_token = st.last;
    char last_punct = st.last_punct;
    bool member = last_token == State::PUNCT && last_punct == '.';
    bool declarator = last_token == State::WORD || last_token == State::DECLARATOR;
    bool label = next == ':' && line[k + 1] != ':' &&
                 (last_token == State::START ||
                  (last_token == State::PUNCT &&
                   (last_punct == ';' || last_punct == '{' || last_punct == '}')));
    bool in_body = (ln.depth > 0 && st.region == State::BODY) || st.in_macro;
    if (in_body) {
      if (declarator && !member && !st.in_macro) {
        add_local(st, name);
      } else if (!member && !label && !statement_word(name) && !is_local(st, name) &&
                 !(st.in_macro && is_parameter(st, name))) {
        size_t kept = store.candidates.size();
        add_candidate(store, name, ln.line_number, ln.before);
        if (store.candidates.size() != kept) ln.candidate_name[ln.placed++] = token;
      }
    } else if (ln.depth == 0 || st.region == State::TABLE) {
      if (st.in_initializer) {
        if (!member && !declarator) add_table_name(st, name);
      } else if (declarator && ln.depth == 0) {
        st.declared.assign(name);
        add_local(st, name);  // a parameter, for the body that may follow
      }
    }
  }
}

// A punctuator with a rule of its own (braces, ";", "=", ")", "*").
[[gnu::noinline]] int32_t punctuator_rules(ReferenceStore& store, const char* line, int32_t i) {
  State& st = store.line_state;
  ReferenceLine& ln = store.line;
  char c = line[i];
  int32_t& depth = ln.depth;
  const bool statements = ln.statements;
  State::Last last_token = st.last;
  bool paren_after_word = st.paren_after_word;
  if (depth == 0 && statements) st.saw_token = true;
  State::Last last = State::PUNCT;
  char punct = c;
  switch (c) {
    case '{':
      if (depth == 0) {
        st.region = region_of_brace(st);
        if (st.region == State::BODY && !st.in_macro) st.body = ++store.bodies;
        if (st.region != State::TABLE && statements) end_statement(store);
      }
      ++depth;
      break;
    case '}':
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
      if (depth == 0 && statements) {
        end_statement(store);
        forget_locals(st);
      }
      break;
    case '=': {
      char before_char = i > 0 ? line[i - 1] : ' ';
      if (line[i + 1] == '=') {
        ++i;
      } else if (std::strchr("=!<>+-*/%&|^", before_char) == nullptr &&
                 depth == 0 && statements && !st.in_initializer) {
        st.saw_equals = true;
        st.in_initializer = true;
        st.table.name = st.declared;
      }
      break;
    }
    case '(':
      if (st.macro_head) ++st.macro_parens;
      st.paren_after_word = last_token == State::WORD;
      st.last = State::PUNCT;
      st.last_punct = '(';
      return i + 1;
    case ')':
      if (st.macro_head && --st.macro_parens <= 0) {
        st.macro_head = false;
        st.macro_parens = 0;
        st.in_macro = true;
        st.body = ++store.bodies;
        make_room(store.macros, 1, sizeof(ReferenceMacro));
        store.macros.push_back({st.macro_name, store.file_index, st.body, {}});
      }
      if (depth == 0 && statements) st.saw_close_paren = true;
      break;
    case '*':
      if (last_token == State::WORD || last_token == State::DECLARATOR ||
          (last_token == State::PUNCT && st.last_punct == '(' && paren_after_word)) {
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
  st.paren_after_word = paren_after_word;
  st.last = last;
  st.last_punct = punct;
  st.skip_next_name = false;
  return i + 1;
}

}  // namespace

int32_t reference_token(ReferenceStore& store, const char* line, int32_t i) {
  State& st = store.line_state;
  ReferenceLine& ln = store.line;
  char c = line[i];
  uint8_t kind = byte_class(c);
  if (kind == BLANK) return i + 1;
  if (kind == NAME_START) {
    int32_t j = i;
    while (is_name_char(line[j])) ++j;
    std::string_view name(line + i, static_cast<size_t>(j - i));
    int32_t k = j;
    while (is_blank(line[k])) ++k;
    uint8_t token = ln.names;
    ln.name_at[token] = static_cast<uint8_t>(i);
    ln.name_length[token] = static_cast<uint8_t>(j - i);
    ++ln.names;
    if (ln.depth == 0 && ln.statements) st.saw_token = true;
    bool keyword = name.size() <= 9 && expression_keyword(name);
    if (ln.define_name_next || st.macro_head ||
        (!ln.directive && (line[k] != '(' || st.in_macro) && !keyword && !st.skip_next_name))
      name_rules(store, line, i, j, k, token, keyword);
    st.skip_next_name = keyword && (is(name, "case") || is(name, "goto"));
    st.last = keyword ? State::EXPRESSION_WORD : State::WORD;
    st.paren_after_word = false;
    return j;
  }
  if (kind == DIGIT) {  // a number: an operand
    while (is_name_char(line[i]) || line[i] == '.') ++i;
    st.last = State::PUNCT;
    st.last_punct = '0';
    st.skip_next_name = false;
    return i;
  }
  if (c == '\\') return i + 1;
  // A comment: the scanner passes over it.
  if (c == '/' && (line[i + 1] == '/' || line[i + 1] == '*')) return i + 2;
  if (c == '"' || c == '\'') {  // a literal: an operand the scanner passes over
    st.last = State::PUNCT;
    st.last_punct = '0';
    st.skip_next_name = false;
    st.paren_after_word = false;
    return i + 1;
  }
  return punctuator_rules(store, line, i);
}

void end_reference_line(ReferenceStore& store, const char* line, const TreeLists& lists) {
  State& st = store.line_state;
  ReferenceLine& ln = store.line;
  // Where this line's candidates stand: a name the scanner recorded from
  // this line moves the place that later candidates follow. Without
  // entries from this line each stays after the line's first place.
  if (ln.placed != 0 && lists.physical_tail != ln.before) {
    TreeEntry* place = ln.before;
    uint8_t done = 0;
    for (uint8_t t = 0; t < ln.names && done < ln.placed; ++t) {
      const char* name = line + ln.name_at[t];
      size_t length = ln.name_length[t];
      TreeEntry* upcoming = place != nullptr ? place->next : lists.physical_head;
      if (upcoming != nullptr && upcoming->name[0] == name[0] &&
          std::strncmp(upcoming->name, name, length) == 0 && upcoming->name[length] == '\0')
        place = upcoming;
      for (; done < ln.placed && ln.candidate_name[done] == t; ++done)
        store.candidates[ln.first_candidate + done].after = place;
    }
  }
  // A macro's body goes on to the next line after a backslash at the end;
  // macro_parens below 0 carries that to the next line's start.
  if (st.in_macro || st.macro_head) {
    if (ln.ends_with_backslash && st.in_macro) st.macro_parens = -1;
    if (!ln.ends_with_backslash && st.macro_head) {
      st.macro_head = false;  // a head that never closed ends its line
    }
  }
}

}  // namespace analyser
