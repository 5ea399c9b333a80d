// What the look for references keeps while the lines of a file are read:
// candidate names with their places, the names a file-scope initializer
// holds (a table, made at its statement's end) and the names declared in
// a body (so that a local is not taken for a function).
#include <string>

#include "references/references_rules.h"

namespace analyser {

namespace referencing {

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

void add_table_name(ReferenceStore& store, std::string_view name) {
  make_room(store.text, name.size(), 1);
  try {
    store.line_state.table.names.push_back(
        {static_cast<uint32_t>(store.text.size()), static_cast<uint32_t>(name.size())});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  store.text.append(name);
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
  st.file_parens = st.parameter_parens = 0;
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

// The names declared in the body being read and in its head (parameters):
// a use of one of them is that variable, whatever else bears its name.
void add_local(State& st, std::string_view name, int32_t depth) {
  if (st.local_keys.size() >= 4096) return;  // a runaway body: enough kept
  try {
    st.local_keys.push_back(name_key(name));
    st.local_depths.push_back(depth);
    st.locals.emplace_back(name);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void forget_locals(State& st) {
  st.local_keys.clear();
  st.local_depths.clear();
  st.locals.clear();
}

// A block closes at `depth`: the names declared inside it go, as C scopes
// them (they were added innermost last).
void forget_locals_below(State& st, int32_t depth) {
  while (!st.local_depths.empty() && st.local_depths.back() > depth) {
    st.local_depths.pop_back();
    st.local_keys.pop_back();
    st.locals.pop_back();
  }
}

bool is_parameter(const State& st, std::string_view name) {
  for (const std::string& p : st.macro_parameters)
    if (name == p) return true;
  return false;
}

}  // namespace referencing

ReferenceMark mark_references(const ReferenceStore& store) {
  return {store.text.size(), store.candidates.size(), store.tables.size(), store.macros.size(),
          store.bodies,      store.uses.size()};
}

void return_to_mark(ReferenceStore& store, const ReferenceMark& mark) {
  for (size_t t = mark.tables; t < store.tables.size(); ++t)
    store.table_index.erase(store.tables[t].name + '\n' +
                            std::to_string(store.tables[t].file_index));
  store.text.resize(mark.text);
  store.candidates.resize(mark.candidates);
  store.tables.resize(mark.tables);
  store.macros.resize(mark.macros);
  store.uses.resize(mark.uses);
  store.bodies = mark.bodies;
}

void add_reference_room(ReferenceMark& room, const ReferenceStore& store) {
  room.text += store.text.size();
  room.candidates += store.candidates.size();
  room.tables += store.tables.size();
  room.macros += store.macros.size();
  room.uses += store.uses.size();
}

void reserve_references(ReferenceStore& store, const ReferenceMark& room) {
  using referencing::make_exact_room;
  // An eighth more of names and candidates: those the pasting uses add
  // after the scan then fit without moving the rest.
  make_exact_room(store.text, room.text + room.text / 8, 1);
  make_exact_room(store.candidates, room.candidates + room.candidates / 8,
                  sizeof(ReferenceCandidate));
  make_exact_room(store.tables, room.tables, sizeof(ReferenceTable));
  make_exact_room(store.macros, room.macros, sizeof(ReferenceMacro));
  make_exact_room(store.uses, room.uses, sizeof(MacroUse));
}

void append_reference_store(ReferenceStore& into, ReferenceStore& from, TreeEntry* tail) {
  using referencing::make_room;
  const uint32_t text_base = static_cast<uint32_t>(into.text.size());
  const uint32_t body_base = into.bodies;
  const size_t candidate_base = into.candidates.size();
  make_room(into.text, from.text.size(), 1);
  make_room(into.candidates, from.candidates.size(), sizeof(ReferenceCandidate));
  make_room(into.tables, from.tables.size(), sizeof(ReferenceTable));
  make_room(into.macros, from.macros.size(), sizeof(ReferenceMacro));
  try {
    into.text.append(from.text);
    for (ReferenceCandidate c : from.candidates) {
      c.text_offset += text_base;
      if (c.body != 0) c.body += body_base;  // 0: outside every body
      if (c.after == nullptr) c.after = tail;
      into.candidates.push_back(c);
    }
    for (ReferenceTable& t : from.tables) {
      for (TableName& n : t.names) n.offset += text_base;
      into.tables.push_back(std::move(t));
    }
    for (ReferenceMacro& m : from.macros) {
      m.body += body_base;
      into.macros.push_back(std::move(m));
    }
    make_room(into.uses, from.uses.size(), sizeof(MacroUse));
    for (MacroUse& u : from.uses) {
      if (u.body != 0) u.body += body_base;
      if (u.after == nullptr) u.after = tail;
      u.candidates_before += candidate_base;
      into.uses.push_back(std::move(u));
    }
    into.pasting.insert(from.pasting.begin(), from.pasting.end());
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  into.bodies += from.bodies;
  from = ReferenceStore{};
}

void begin_reference_file(ReferenceStore& store, int16_t file_index) {
  store.line_state = ReferenceLineState{};
  store.file_index = file_index;
}

}  // namespace analyser
