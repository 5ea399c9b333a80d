// What the look for references keeps while the lines of a file are read:
// candidate names with their places, the names a file-scope initializer
// holds (a table, made at its statement's end), the names declared in a
// body (so that a local is not taken for a function), and the words that
// never name one.
#include <string>

#include "references_rules.h"

namespace analyser {

namespace referencing {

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

void add_candidate(ReferenceStore& store, std::string_view name, int32_t line, TreeEntry* after) {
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

}  // namespace referencing

void begin_reference_file(ReferenceStore& store, int16_t file_index) {
  store.line_state = ReferenceLineState{};
  store.file_index = file_index;
}

}  // namespace analyser
