// Object-like macros that name a function: kept from their "#define"
// lines, and the calls through them turned into calls of the function
// once every definition is known.
#include "scan/object_macros.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "core_tally.h"
#include "scan/scanner_rules.h"

namespace analyser {

using scanning::is_name_char;

namespace {

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') ++p;
  return p;
}

}  // namespace

void note_object_macro(MacroAliases& aliases, const char* hash, int16_t file_index) {
  const char* p = skip_blanks(hash + 1);
  if (std::strncmp(p, "define", 6) != 0) return;
  p = skip_blanks(p + 6);
  const char* name = p;
  while (is_name_char(static_cast<unsigned char>(*p))) ++p;
  if (p == name || *p == '(' || scanning::is_digit(*name)) return;
  std::string_view macro(name, static_cast<size_t>(p - name));
  p = skip_blanks(p);
  int parens = 0;
  while (*p == '(') {
    ++parens;
    p = skip_blanks(p + 1);
  }
  const char* target = p;
  while (is_name_char(static_cast<unsigned char>(*p))) ++p;
  if (p == target || scanning::is_digit(*target)) return;
  std::string_view replacement(target, static_cast<size_t>(p - target));
  p = skip_blanks(p);
  for (; parens > 0 && *p == ')'; --parens) p = skip_blanks(p + 1);
  // Only a comment may follow the one name.
  if (parens != 0 || !(*p == '\0' || (p[0] == '/' && (p[1] == '*' || p[1] == '/')))) return;
  if (replacement == macro) return;
  try {
    aliases.list.push_back({std::string(macro), std::string(replacement), file_index});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void follow_macro_aliases(const MacroAliases& aliases, TreeLists& lists, bool calls) {
  if (aliases.list.empty()) return;
  std::unordered_map<std::string_view, const char*> defined;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == DEFN || e->kind == MACRO) defined.try_emplace(e->name, e->name);
  // Definitions written with a macro's name take the name it stands for;
  // the macro's text is kept in the alias, which outlives the trees' use
  // of it only through the copy made in the names' pool.
  std::unordered_map<std::string_view, const MacroAlias*> renamed;
  for (const MacroAlias& a : aliases.list)
    if (defined.count(a.name) != 0 && defined.count(a.target) == 0) renamed.try_emplace(a.name, &a);
  if (!renamed.empty()) {
    for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
      if (e->kind != DEFN) continue;
      auto r = renamed.find(e->name);
      if (r == renamed.end()) continue;
      const char* name =
          pool_copy_name(lists.names, r->second->target.c_str(), r->second->target.size());
      if (name == nullptr) out_of_memory();
      e->name = name;
    }
    defined.clear();
    for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
      if (e->kind == DEFN || e->kind == MACRO) defined.try_emplace(e->name, e->name);
  }
  if (!calls) return;
  // Each macro's names by its name: those of the first file that defines it.
  std::unordered_map<std::string_view, std::vector<const MacroAlias*>> by_name;
  for (const MacroAlias& a : aliases.list) {
    auto& group = by_name[a.name];
    if (group.empty() || group.front()->file_index == a.file_index) group.push_back(&a);
  }
  // The function a name finally stands for, through at most a few macros.
  auto resolve = [&](std::string_view name) -> const char* {
    for (int step = 0; step < 8; ++step) {
      auto d = defined.find(name);
      if (d != defined.end()) return d->second;
      auto g = by_name.find(name);
      if (g == by_name.end()) return nullptr;
      name = g->second.front()->target;
    }
    return nullptr;
  };
  int64_t& counter = core().physical_tree_bytes;
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->kind != CALL || defined.count(e->name) != 0) continue;
    auto g = by_name.find(e->name);
    if (g == by_name.end()) continue;
    TreeEntry* last = e;
    bool first = true;
    std::vector<const char*> done;
    for (const MacroAlias* a : g->second) {
      const char* function = resolve(a->target);
      if (function == nullptr) continue;
      bool again = false;
      for (const char* d : done) again = again || d == function;
      if (again) continue;
      done.push_back(function);
      if (first) {
        e->name = function;
        first = false;
        continue;
      }
      TreeEntry* c =
          counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(function)));
      *c = *last;
      c->name = function;
      c->next = last->next;
      last->next = c;
      if (c->next == nullptr) lists.physical_tail = c;
      last = c;
    }
    e = last;
  }
}

}  // namespace analyser
