// The resolution of references after every file is scanned: the
// definitions by name, the tables by name and file, each table's and each
// macro's functions through the tables and macros they name (each once,
// without recursion), and the REF entries made at the candidates' places
// and after each use of a macro with a body.
#include "references/references.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "references/references_rules.h"

namespace analyser {

using referencing::make_room;

void resolve_references(ReferenceStore& store, TreeLists& lists) {
  // The definitions by name: the first of each name, as the tree's lookup
  // finds it; a REF entry shares its name text.
  if (store.candidates.empty() && store.tables.empty() && store.macros.empty()) {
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
  TreeEntry* last_place = nullptr;  // the place of the candidate before
  TreeEntry* last_made = nullptr;   // the last entry made there
  bool any_made = false;
  auto make_ref = [&](const ReferenceCandidate& c, const char* name) {
    TreeEntry* e =
        counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(name)));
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
  // First the names in the macros' replacement texts, which stay with the
  // macros; a macro defined again in another branch of an #if in the same
  // file holds the names of every branch, in order.
  if (!macro_of_body.empty()) {
    for (const ReferenceCandidate& c : store.candidates) {
      auto macro = macro_of_body.find(c.body);
      if (macro == macro_of_body.end()) continue;
      auto& names = store.macros[macro->second].names;
      make_room(names, 1, sizeof(std::string));
      names.emplace_back(store.text.data() + c.text_offset, c.length);
    }
    for (auto& [name, group] : macros) {
      for (size_t a = 0; a < group.size(); ++a) {
        ReferenceMacro& first = store.macros[static_cast<size_t>(group[a])];
        for (size_t b = a + 1; b < group.size(); ++b) {
          ReferenceMacro& other = store.macros[static_cast<size_t>(group[b])];
          if (other.file_index != first.file_index || other.names.empty()) continue;
          make_room(first.names, other.names.size(), sizeof(std::string));
          first.names.insert(first.names.end(), other.names.begin(), other.names.end());
        }
      }
    }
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
  // Then the other candidates: tables used once per body, functions, and
  // object-like macros, whose functions stand at the use.
  std::unordered_set<uint64_t> used;
  for (const ReferenceCandidate& c : store.candidates) {
    if (!macro_of_body.empty() && macro_of_body.count(c.body) != 0) continue;
    std::string_view name(store.text.data() + c.text_offset, c.length);
    auto function = defined.find(name);
    int32_t t = table_for(name, c.file_index, function != defined.end());
    if (t >= 0) {
      uint64_t key = (static_cast<uint64_t>(c.body) << 32) | static_cast<uint32_t>(t);
      if (!used.insert(key).second) continue;
      for (const char* f : flatten(t)) make_ref(c, f);
    } else if (function != defined.end()) {
      make_ref(c, function->second->name);
    } else if (!macros.empty()) {
      int32_t m = macro_for(name, c.file_index);
      if (m >= 0 && store.macros[static_cast<size_t>(m)].object_like)
        for (const char* f : flatten_macro(m)) make_ref(c, f);
    }
  }
  // A call through a file-scope pointer initialised with a function (a
  // name that no source defines but a table of its file holds) reaches
  // the functions it holds.
  if (!tables.empty()) {
    for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
      if (e->kind != CALL || defined.count(e->name) != 0) continue;
      int32_t t = table_for(e->name, e->file_index, true);
      if (t < 0) continue;
      for (const char* f : flatten(t)) {
        TreeEntry* r =
            counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(f)));
        r->name = f;
        r->kind = REF;
        r->level = 1;
        r->line = e->line;
        r->file_index = e->file_index;
        r->next = e->next;
        e->next = r;
        if (r->next == nullptr) lists.physical_tail = r;
        e = r;
      }
    }
  }
  if (macros.empty()) {
    store = ReferenceStore{};
    return;
  }
  // Each use of a macro with a body is followed by its functions.
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if ((e->kind != CALL && e->kind != REF) || e->target == CALLS_MEMBER) continue;
    int32_t m = macro_for(e->name, e->file_index);
    if (m < 0) continue;
    for (const char* f : flatten_macro(m)) {
      TreeEntry* r =
          counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(f)));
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
