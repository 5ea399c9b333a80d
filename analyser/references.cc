// The look at each line runs over the scanner's line buffer once more with
// a few flags of its own: the brace depth (braces the scanner counted are
// the ones left in the buffer), what the outermost brace belongs to (a
// body, an initializer or a declaration), the last token (so that a name in
// a declarator's place, a member after "." or "->" and a label are told
// apart from a use), and the state of a "#define". It records nothing in
// the trees itself: candidates and tables wait in the store until
// resolve_references knows the definitions of every file.
#include "references.h"

#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core_tally.h"

namespace analyser {

namespace {

using State = ReferenceLineState;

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

// A name against a word known at compile time, length first.
template <size_t N>
inline bool is(std::string_view name, const char (&word)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), word, N - 1) == 0;
}

// Keywords after which an expression, not a declarator, follows.
bool expression_keyword(std::string_view n) {
  switch (n.size()) {
    case 2: return is(n, "do");
    case 4: return is(n, "else") || is(n, "case") || is(n, "goto");
    case 5: return is(n, "throw");
    case 6: return is(n, "return") || is(n, "sizeof") || is(n, "delete");
    case 8: return is(n, "_Alignof");
    case 9: return is(n, "co_return") || is(n, "co_yield");
    default: return false;
  }
}

// Grows a vector or string by one step, within the memory budget: the
// candidates are not counted as entries, so a large step (past a look's
// worth of bytes) is held to the process's resident size first.
template <typename Container>
void make_room(Container& c, size_t more, size_t element_bytes) {
  if (c.size() + more <= c.capacity()) return;
  size_t wanted = (c.capacity() + more) * 2;
  int64_t bytes = static_cast<int64_t>(wanted * element_bytes);
  if (bytes > RESIDENT_LOOK_BYTES && !core_allows_block(0, bytes)) out_of_memory();
  try {
    c.reserve(wanted);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void add_candidate(ReferenceStore& store, std::string_view name,
                   int32_t line, TreeEntry* after) {
  if (name.size() > 0xffff) return;
  make_room(store.text, name.size(), 1);
  make_room(store.candidates, 1, sizeof(ReferenceCandidate));
  ReferenceCandidate c;
  c.text_offset = static_cast<uint32_t>(store.text.size());
  c.length = static_cast<uint16_t>(name.size());
  c.file_index = store.file_index;
  c.line = line;
  c.body = store.line_state.body;
  c.after = after;
  store.text.append(name);
  store.candidates.push_back(c);
}

void add_table_name(State& st, std::string_view name) {
  try {
    st.table.names.emplace_back(name);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

// The end of a statement at file scope: an initializer that named
// something becomes a table.
void end_statement(ReferenceStore& store) {
  State& st = store.line_state;
  if (st.in_initializer && !st.table.names.empty() && !st.table.name.empty()) {
    // A table written once per branch of an #if holds the names of all.
    std::string key = st.table.name + '\n' + std::to_string(store.file_index);
    try {
      auto [it, added] = store.table_index.try_emplace(key, store.tables.size());
      if (added) {
        st.table.file_index = store.file_index;
        make_room(store.tables, 1, sizeof(ReferenceTable));
        store.tables.push_back(std::move(st.table));
      } else {
        auto& names = store.tables[it->second].names;
        names.insert(names.end(), st.table.names.begin(), st.table.names.end());
      }
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }
  st.table = ReferenceTable{};
  st.in_initializer = false;
  st.saw_equals = st.saw_close_paren = st.saw_token = false;
  st.declared.clear();
}

// A "{" at brace depth 0 opens a body after a parameter list (or after a
// K&R head's declarations, where nothing is left since their ";"), an
// initializer after "=", and a declaration (struct, enum, ...) otherwise.
State::Region region_of_brace(const State& st) {
  if (st.in_macro) return State::BODY;
  if (st.saw_equals) return State::TABLE;
  if (st.saw_close_paren || !st.saw_token) return State::BODY;
  return State::OTHER;
}

// Words that start a statement or a declaration and never name a function.
bool statement_word(std::string_view n) {
  switch (n.size()) {
    case 2: return is(n, "if");
    case 3: return is(n, "int") || is(n, "for");
    case 4: return is(n, "char") || is(n, "long") || is(n, "void") || is(n, "enum") ||
                   is(n, "auto") || is(n, "NULL");
    case 5: return is(n, "const") || is(n, "short") || is(n, "float") || is(n, "while") ||
                   is(n, "break") || is(n, "union");
    case 6: return is(n, "static") || is(n, "struct") || is(n, "double") ||
                   is(n, "signed") || is(n, "switch") || is(n, "extern") || is(n, "inline");
    case 7: return is(n, "default") || is(n, "typedef");
    case 8: return is(n, "unsigned") || is(n, "register") || is(n, "volatile") ||
                   is(n, "continue");
    default: return false;
  }
}

// The names declared in the body being read and in its head (parameters):
// a use of one of them is that variable, whatever else bears its name.
// A name's length and first seven bytes in one number: most names that
// differ differ there, so a search compares numbers first.
inline uint64_t name_key(std::string_view name) {
  uint64_t key = static_cast<uint64_t>(name.size() < 255 ? name.size() : 255) << 56;
  size_t n = name.size() < 7 ? name.size() : 7;
  for (size_t b = 0; b < n; ++b)
    key |= static_cast<uint64_t>(static_cast<uint8_t>(name[b])) << (8 * b);
  return key;
}

void add_local(State& st, std::string_view name) {
  if (st.local_keys.size() >= 4096) return;  // a runaway body: enough kept
  try {
    st.local_keys.push_back(name_key(name));
    st.locals.emplace_back(name);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

bool is_local(const State& st, std::string_view name) {
  uint64_t key = name_key(name);
  for (size_t n = 0; n < st.local_keys.size(); ++n)
    if (st.local_keys[n] == key && (name.size() <= 7 || st.locals[n] == name)) return true;
  return false;
}

void forget_locals(State& st) {
  st.local_keys.clear();
  st.locals.clear();
}

bool is_parameter(const State& st, std::string_view name) {
  for (const std::string& p : st.macro_parameters)
    if (name == p) return true;
  return false;
}

}  // namespace

void begin_reference_file(ReferenceStore& store, int16_t file_index) {
  store.line_state = ReferenceLineState{};
  store.file_index = file_index;
}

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
      if (define_name_next) {
        define_name_next = false;
        if (line[j] == '(') {
          st.macro_name.assign(name);
          st.macro_head = true;
          st.macro_parens = 0;
          st.macro_parameters.clear();
        } else {
          directive = true;  // an object-like macro has no body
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
          if (declarator && !member && !st.in_macro)
            add_local(st, name);
          else if (!member && !label && !statement_word(name) && !is_local(st, name) &&
                   !(st.in_macro && is_parameter(st, name)))
            add_candidate(store, name, line_number, place);
        } else if (depth == 0 || st.region == State::TABLE) {
          if (st.in_initializer) {
            if (!member && !declarator) add_table_name(st, name);
          } else if (declarator && depth == 0) {
            st.declared.assign(name);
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
        paren_after_word = last_token == State::WORD;
        last_token = State::PUNCT;
        last_punct = '(';
        ++i;
        continue;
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
  st.last = last_token;
  st.last_punct = last_punct;
  st.paren_after_word = paren_after_word;
  st.skip_next_name = skip_next_name;
  // A macro's body goes on to the next line after a backslash at the end;
  // macro_parens below 0 carries that to the next line's start.
  if (st.in_macro || st.macro_head) {
    int end = static_cast<int>(std::strlen(line));
    while (end > 0 && is_blank(line[end - 1])) --end;
    if (end > 0 && line[end - 1] == '\\' && st.in_macro) st.macro_parens = -1;
    if (!(end > 0 && line[end - 1] == '\\') && st.macro_head) {
      st.macro_head = false;  // a head that never closed ends its line
    }
  }
}

void resolve_references(ReferenceStore& store, TreeLists& lists) {
  // The definitions by name: the first of each name, as the tree's lookup
  // finds it; a REF entry shares its name text.
  if (store.candidates.empty()) {
    store = ReferenceStore{};
    return;
  }
  std::unordered_map<std::string_view, const TreeEntry*> defined;
  size_t definitions = 0;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == DEFN || e->kind == MACRO) ++definitions;
  defined.reserve(definitions);
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == DEFN || e->kind == MACRO) defined.try_emplace(e->name, e);
  // The tables by name, each name's tables in file order.
  std::unordered_map<std::string_view, std::vector<int32_t>> tables;
  tables.reserve(store.tables.size());
  for (size_t t = 0; t < store.tables.size(); ++t)
    tables[store.tables[t].name].push_back(static_cast<int32_t>(t));
  // A name met in `file`: a table of that file first, then a function,
  // then another file's table. -1 and a null name: nothing known.
  auto table_for = [&](std::string_view name, int16_t file, bool function_known) {
    if (tables.empty()) return -1;
    auto it = tables.find(name);
    if (it == tables.end()) return -1;
    for (int32_t t : it->second)
      if (store.tables[static_cast<size_t>(t)].file_index == file) return t;
    return function_known ? -1 : it->second.front();
  };
  // Each table's functions, through the tables it names (depth first, in
  // initializer order), each function once and each table once: a table
  // met again, as in a cycle, adds nothing. Made when a body first uses
  // the table, without recursion, since a chain of tables may be long.
  std::vector<std::vector<const char*>> flat(store.tables.size());
  std::vector<uint8_t> made(store.tables.size(), 0);
  std::vector<uint32_t> visited(store.tables.size(), 0);
  uint32_t walk = 0;
  auto flatten = [&](int32_t top) -> const std::vector<const char*>& {
    std::vector<const char*>& out = flat[static_cast<size_t>(top)];
    if (made[static_cast<size_t>(top)]) return out;
    made[static_cast<size_t>(top)] = 1;
    ++walk;
    std::unordered_set<const char*> seen;
    struct Step {
      int32_t table;
      size_t next;
    };
    std::vector<Step> path{{top, 0}};
    visited[static_cast<size_t>(top)] = walk;
    while (!path.empty()) {
      Step& step = path.back();
      const ReferenceTable& table = store.tables[static_cast<size_t>(step.table)];
      if (step.next == table.names.size()) {
        path.pop_back();
        continue;
      }
      const std::string& name = table.names[step.next++];
      auto function = defined.find(name);
      int32_t inner = table_for(name, table.file_index, function != defined.end());
      if (inner >= 0) {
        if (visited[static_cast<size_t>(inner)] != walk) {
          visited[static_cast<size_t>(inner)] = walk;
          make_room(path, 1, sizeof(Step));
          path.push_back({inner, 0});
        }
      } else if (function != defined.end() && seen.insert(function->second->name).second) {
        make_room(out, 1, sizeof(const char*));
        out.push_back(function->second->name);
      }
    }
    return out;
  };

  int64_t& counter = core().physical_tree_bytes;
  TreeEntry* last_place = nullptr;   // the place of the candidate before
  TreeEntry* last_made = nullptr;    // the last entry made there
  bool any_made = false;
  auto make_ref = [&](const ReferenceCandidate& c, const char* name) {
    TreeEntry* e = counted_entry(lists.physical_pool, counter,
                                 counted_entry_bytes(std::strlen(name)));
    e->name = name;
    e->kind = REF;
    e->level = 1;
    e->line = c.line;
    e->file_index = c.file_index;
    TreeEntry* after = (any_made && c.after == last_place) ? last_made : c.after;
    if (after == nullptr) {
      e->next = lists.physical_head;
      lists.physical_head = e;
    } else {
      e->next = after->next;
      after->next = e;
    }
    if (e->next == nullptr) lists.physical_tail = e;
    last_place = c.after;
    last_made = e;
    any_made = true;
  };
  // The macros' bodies by serial number, and the macros by name.
  std::unordered_map<uint32_t, size_t> macro_of_body;
  std::unordered_map<std::string_view, std::vector<int32_t>> macros;
  for (size_t m = 0; m < store.macros.size(); ++m) {
    macro_of_body.emplace(store.macros[m].body, m);
    macros[store.macros[m].name].push_back(static_cast<int32_t>(m));
  }
  // Tables used once per body.
  std::unordered_set<uint64_t> used;
  for (const ReferenceCandidate& c : store.candidates) {
    std::string_view name(store.text.data() + c.text_offset, c.length);
    if (!macro_of_body.empty()) {
      auto macro = macro_of_body.find(c.body);
      if (macro != macro_of_body.end()) {
        auto& names = store.macros[macro->second].names;
        make_room(names, 1, sizeof(std::string));
        names.emplace_back(name);
        continue;
      }
    }
    auto function = defined.find(name);
    int32_t t = table_for(name, c.file_index, function != defined.end());
    if (t >= 0) {
      uint64_t key = (static_cast<uint64_t>(c.body) << 32) | static_cast<uint32_t>(t);
      if (!used.insert(key).second) continue;
      for (const char* f : flatten(t)) make_ref(c, f);
    } else if (function != defined.end()) {
      make_ref(c, function->second->name);
    }
  }
  if (macros.empty()) {
    store = ReferenceStore{};
    return;
  }
  // A name used in `file` that is a macro with a body: that file's first.
  auto macro_for = [&](std::string_view name, int16_t file) {
    auto it = macros.find(name);
    if (it == macros.end()) return -1;
    for (int32_t m : it->second)
      if (store.macros[static_cast<size_t>(m)].file_index == file) return m;
    return it->second.front();
  };
  // Each macro's functions, through the macros and tables it names, each
  // once; a macro met again on the way adds nothing.
  std::vector<std::vector<const char*>> macro_flat(store.macros.size());
  std::vector<uint8_t> macro_made(store.macros.size(), 0);
  std::vector<uint32_t> macro_visited(store.macros.size(), 0);
  uint32_t macro_walk = 0;
  auto flatten_macro = [&](int32_t top) -> const std::vector<const char*>& {
    std::vector<const char*>& out = macro_flat[static_cast<size_t>(top)];
    if (macro_made[static_cast<size_t>(top)]) return out;
    macro_made[static_cast<size_t>(top)] = 1;
    ++macro_walk;
    std::unordered_set<const char*> seen;
    auto add = [&](const char* f) {
      if (!seen.insert(f).second) return;
      make_room(out, 1, sizeof(const char*));
      out.push_back(f);
    };
    struct Step {
      int32_t macro;
      size_t next;
    };
    std::vector<Step> path{{top, 0}};
    macro_visited[static_cast<size_t>(top)] = macro_walk;
    while (!path.empty()) {
      Step& step = path.back();
      const ReferenceMacro& macro = store.macros[static_cast<size_t>(step.macro)];
      if (step.next == macro.names.size()) {
        path.pop_back();
        continue;
      }
      const std::string& name = macro.names[step.next++];
      auto function = defined.find(name);
      bool is_function = function != defined.end() && function->second->kind == DEFN;
      int32_t t = table_for(name, macro.file_index, is_function);
      if (t >= 0) {
        for (const char* f : flatten(t)) add(f);
        continue;
      }
      if (function == defined.end()) continue;
      if (is_function) add(function->second->name);
      int32_t inner = macro_for(name, macro.file_index);
      if (inner >= 0 && macro_visited[static_cast<size_t>(inner)] != macro_walk) {
        macro_visited[static_cast<size_t>(inner)] = macro_walk;
        make_room(path, 1, sizeof(Step));
        path.push_back({inner, 0});
      }
    }
    return out;
  };
  // Each use of a macro with a body is followed by its functions.
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->kind != CALL && e->kind != REF) continue;
    int32_t m = macro_for(e->name, e->file_index);
    if (m < 0) continue;
    for (const char* f : flatten_macro(m)) {
      TreeEntry* r = counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(f)));
      r->name = f;
      r->kind = REF;
      r->level = 1;
      r->line = e->line;
      r->file_index = e->file_index;
      r->next = e->next;
      e->next = r;
      if (r->next == nullptr) lists.physical_tail = r;
      e = r;  // the entries made here are not looked at again
    }
  }
  store = ReferenceStore{};
}

}  // namespace analyser
