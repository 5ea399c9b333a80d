// The look at each line runs over the scanner's line buffer once more with
// a few flags of its own: the brace depth (braces the scanner counted are
// the ones left in the buffer), what the outermost brace belongs to (a
// body, an initializer or a declaration), the last token (so that a name in
// a declarator's place, a member after "." or "->" and a label are told
// apart from a use), and the state of a "#define". It records nothing in
// the trees itself: candidates and tables wait in the store until
// resolve_references knows the definitions of every file.
#include "references.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core_tally.h"

namespace analyser {

namespace {

using State = ReferenceLineState;

inline bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is(std::string_view name, const char* word) { return name == word; }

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
// candidates are not counted as entries, so their room is held to the
// process's resident size when it doubles.
template <typename Container>
void make_room(Container& c, size_t more, size_t element_bytes) {
  if (c.size() + more <= c.capacity()) return;
  size_t wanted = (c.capacity() + more) * 2;
  if (!core_allows_block(0, static_cast<int64_t>(wanted * element_bytes)))
    out_of_memory();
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

void note_references(ReferenceStore& store, const char* line, int32_t depth,
                     int32_t line_number, bool new_line, TreeEntry* before,
                     TreeLists& lists) {
  State& st = store.line_state;
  // Where this line's own entries stand: a name the scanner recorded from
  // this line moves the place that later candidates follow.
  TreeEntry* place = before;
  int i = 0;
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
    if (is_name_start(c)) {
      int j = i;
      while (is_name_char(line[j])) ++j;
      std::string_view name(line + i, static_cast<size_t>(j - i));
      int k = j;
      while (is_blank(line[k])) ++k;
      char next = line[k];
      TreeEntry* upcoming = place != nullptr ? place->next : lists.physical_head;
      if (upcoming != nullptr && std::strncmp(upcoming->name, name.data(), name.size()) == 0 &&
          upcoming->name[name.size()] == '\0')
        place = upcoming;
      if (depth == 0 && !st.in_macro && !directive) st.saw_token = true;
      bool keyword = expression_keyword(name);
      if (define_name_next) {
        define_name_next = false;
        if (line[j] == '(') {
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
      } else if (!directive && next != '(' && !keyword && !st.skip_next_name) {
        bool member = st.last == State::PUNCT && st.last_punct == '.';
        bool declarator = st.last == State::WORD || st.last == State::DECLARATOR;
        bool label = next == ':' && line[k + 1] != ':' &&
                     (st.last == State::START ||
                      (st.last == State::PUNCT &&
                       (st.last_punct == ';' || st.last_punct == '{' || st.last_punct == '}')));
        bool in_body = (depth > 0 && st.region == State::BODY) || st.in_macro;
        if (in_body) {
          if (!member && !declarator && !label && !(st.in_macro && is_parameter(st, name)))
            add_candidate(store, name, line_number, place);
        } else if (depth == 0 || st.region == State::TABLE) {
          if (st.in_initializer) {
            if (!member && !declarator) add_table_name(st, name);
          } else if (declarator && depth == 0) {
            st.declared.assign(name);
          }
        }
      }
      st.skip_next_name = is(name, "case") || is(name, "goto");
      st.last = keyword ? State::EXPRESSION_WORD : State::WORD;
      st.paren_after_word = false;
      i = j;
      continue;
    }
    if (c >= '0' && c <= '9') {  // a number: an operand
      while (is_name_char(line[i]) || line[i] == '.') ++i;
      st.last = State::PUNCT;
      st.last_punct = '0';
      st.skip_next_name = false;
      continue;
    }
    if (is_blank(c) || c == '\\') {
      ++i;
      continue;
    }
    if (depth == 0 && !st.in_macro && !directive) st.saw_token = true;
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
          if (st.region != State::TABLE && statements) end_statement(store);
          st.region = State::NONE;
        }
        break;
      case ';':
        if (depth == 0 && statements) end_statement(store);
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
        st.paren_after_word = st.last == State::WORD;
        st.last = State::PUNCT;
        st.last_punct = '(';
        ++i;
        continue;
      case ')':
        if (st.macro_head && --st.macro_parens <= 0) {
          st.macro_head = false;
          st.macro_parens = 0;
          st.in_macro = true;
          st.body = ++store.bodies;
        }
        if (depth == 0 && statements) st.saw_close_paren = true;
        break;
      case '*':
        if (st.last == State::WORD || st.last == State::DECLARATOR ||
            (st.last == State::PUNCT && st.last_punct == '(' && st.paren_after_word)) {
          last = State::DECLARATOR;
          st.paren_after_word = st.paren_after_word && st.last != State::WORD;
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
    if (c != '*' || last != State::DECLARATOR) st.paren_after_word = false;
    st.last = last;
    st.last_punct = punct;
    st.skip_next_name = false;
    ++i;
  }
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
  std::unordered_map<std::string_view, const char*> defined;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == DEFN || e->kind == MACRO) defined.try_emplace(e->name, e->name);
  // The tables by name, each name's tables in file order.
  std::unordered_map<std::string_view, std::vector<int32_t>> tables;
  for (size_t t = 0; t < store.tables.size(); ++t)
    tables[store.tables[t].name].push_back(static_cast<int32_t>(t));
  // A name met in `file`: a table of that file first, then a function,
  // then another file's table. -1 and a null name: nothing known.
  auto table_for = [&](std::string_view name, int16_t file, bool function_known) {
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
      } else if (function != defined.end() && seen.insert(function->second).second) {
        make_room(out, 1, sizeof(const char*));
        out.push_back(function->second);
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
  // Tables used once per body.
  std::unordered_set<uint64_t> used;
  for (const ReferenceCandidate& c : store.candidates) {
    std::string_view name(store.text.data() + c.text_offset, c.length);
    auto function = defined.find(name);
    int32_t t = table_for(name, c.file_index, function != defined.end());
    if (t >= 0) {
      uint64_t key = (static_cast<uint64_t>(c.body) << 32) | static_cast<uint32_t>(t);
      if (!used.insert(key).second) continue;
      for (const char* f : flatten(t)) make_ref(c, f);
    } else if (function != defined.end()) {
      make_ref(c, function->second);
    }
  }
  store = ReferenceStore{};
}

}  // namespace analyser
