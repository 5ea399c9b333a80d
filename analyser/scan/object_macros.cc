// Object-like macros that name a function: kept from their "#define"
// lines, and the calls through them turned into calls of the function
// once every definition is known.
#include "scan/object_macros.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string_view>

#include "core_tally.h"
#include "name_map.h"
#include "scan/scanner_rules.h"
#include "threads/worker_threads.h"

namespace analyser {

using scanning::is_name_char;

namespace {

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') ++p;
  return p;
}

}  // namespace

void note_object_macro(MacroAliases& aliases, const char* hash, int16_t file_index, int32_t line) {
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
    aliases.list.push_back({std::string(macro), std::string(replacement), file_index, line});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void note_macro_undef(MacroAliases& aliases, const char* hash, int16_t file_index, int32_t line) {
  const char* p = skip_blanks(hash + 1);
  if (std::strncmp(p, "undef", 5) != 0 || is_name_char(static_cast<unsigned char>(p[5]))) return;
  p = skip_blanks(p + 5);
  const char* name = p;
  while (is_name_char(static_cast<unsigned char>(*p))) ++p;
  std::string_view macro(name, static_cast<size_t>(p - name));
  if (macro.empty()) return;
  // The file's macros are the last ones kept: the latest of the name ends.
  for (auto a = aliases.list.rbegin(); a != aliases.list.rend() && a->file_index == file_index; ++a)
    if (!a->target.empty() && a->undef_line == INT32_MAX && a->name == macro) {
      a->undef_line = line;
      return;
    }
  try {
    aliases.list.push_back({std::string(macro), std::string(), file_index, line});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void follow_macro_aliases(const MacroAliases& aliases, TreeLists& lists, bool calls,
                          int16_t first_included, const std::vector<IncludeLink>& includes,
                          const std::vector<TreeEntry*>& pieces) {
  if (aliases.list.empty()) return;
  // Only the macros' names and the names they stand for are ever asked
  // about: each is numbered in a map that stays small, and one walk of
  // the Physical Tree keeps, in tree order, the definitions, macros and
  // calls of those names; the rest of the pass reads only them.
  NameMap<uint32_t> asked;
  std::vector<std::string_view> asked_names;  // by number
  auto ask = [&](std::string_view name) {
    if (name_map_add(asked, name, static_cast<uint32_t>(asked.count))) asked_names.push_back(name);
  };
  for (const MacroAlias& a : aliases.list) {
    ask(a.name);
    if (!a.target.empty()) ask(a.target);
  }
  auto number_of = [&asked](std::string_view name) { return name_map_find(asked, name); };
  // Each with its kind and name as the walk found them, so that the rest
  // of the pass touches an entry only to change it.
  struct Met {
    TreeEntry* entry;
    const char* text;  // its name
    uint32_t name;     // its number in `asked`
    int16_t kind;
  };
  std::vector<Met> met;
  // Each piece's finds, joined in order afterwards.
  std::vector<std::vector<Met>> found(std::max<size_t>(1, pieces.size()));
  std::atomic<bool> short_of_memory{false};
  auto walk = [&](int piece, int) {
    size_t p = static_cast<size_t>(piece);
    TreeEntry* from = pieces.empty() ? lists.physical_head : pieces[p];
    TreeEntry* until = p + 1 < pieces.size() ? pieces[p + 1] : nullptr;
    try {
      for (TreeEntry* e = from; e != until; e = e->next) {
        if (e->kind != DEFN && e->kind != MACRO && e->kind != CALL) continue;
        if (const uint32_t* n = number_of(e->name)) found[p].push_back({e, e->name, *n, e->kind});
      }
    } catch (const std::bad_alloc&) {
      short_of_memory.store(true, std::memory_order_relaxed);
    }
  };
  if (pieces.size() > 1)
    run_pieces(static_cast<int>(pieces.size()), walk);
  else
    walk(0, 0);
  if (short_of_memory.load()) out_of_memory();
  size_t finds = 0;
  for (const std::vector<Met>& f : found) finds += f.size();
  met.reserve(finds);
  for (std::vector<Met>& f : found) {
    met.insert(met.end(), f.begin(), f.end());
    std::vector<Met>().swap(f);
  }
  // Of each name asked about, the name text of its first definition or
  // function-like macro in tree order, or null.
  std::vector<const char*> defined_text;
  auto define_all = [&]() {
    defined_text.assign(asked.count, nullptr);
    for (const Met& m : met)
      if (m.kind != CALL && defined_text[m.name] == nullptr) defined_text[m.name] = m.text;
  };
  define_all();
  auto defined = [&](std::string_view name) -> const char* const* {
    const uint32_t* n = number_of(name);
    if (n == nullptr || defined_text[*n] == nullptr) return nullptr;
    return &defined_text[*n];
  };
  // Definitions written with a macro's name take the name it stands for
  // where the macro stands; the macro's text is kept in the alias, which
  // outlives the trees' use of it only through the copy made in the
  // names' pool.
  std::vector<std::vector<const MacroAlias*>> renaming;
  NameMap<uint32_t> renaming_by_name;
  for (const MacroAlias& a : aliases.list) {
    if (a.target.empty() || defined(a.name) == nullptr || defined(a.target) != nullptr) continue;
    const uint32_t* g = name_map_find(renaming_by_name, a.name);
    if (g != nullptr) {
      renaming[*g].push_back(&a);
      continue;
    }
    name_map_add(renaming_by_name, a.name, static_cast<uint32_t>(renaming.size()));
    renaming.push_back({&a});
  }
  auto stands_at = [first_included](const MacroAlias& a, const TreeEntry& e) {
    if (a.file_index >= first_included) return true;
    return a.file_index == e.file_index && a.line < e.line && e.line < a.undef_line;
  };
  bool renamed = false;
  if (!renaming.empty()) {
    for (Met& m : met) {
      if (m.kind != DEFN) continue;
      const uint32_t* g = name_map_find(renaming_by_name, m.text);
      if (g == nullptr) continue;
      TreeEntry* e = m.entry;
      const MacroAlias* r = nullptr;
      for (const MacroAlias* a : renaming[*g])
        if (stands_at(*a, *e)) {
          r = a;
          break;
        }
      if (r == nullptr) continue;
      const char* name = pool_copy_name(lists.names, r->target.c_str(), r->target.size());
      if (name == nullptr) out_of_memory();
      e->name = name;
      m.text = name;
      m.name = *number_of(r->target);
      renamed = true;
    }
  }
  if (renamed) define_all();
  if (!calls) return;
  // Each macro's names by its name: those of the first file that defines it.
  std::vector<std::vector<const MacroAlias*>> groups;
  NameMap<uint32_t> by_name;
  // Every macro of a name, each file's, and the undefinitions of headers'
  // macros in the files that include them.
  std::vector<std::vector<const MacroAlias*>> every;
  NameMap<uint32_t> every_by_name;
  for (const MacroAlias& a : aliases.list) {
    const uint32_t* g = name_map_find(every_by_name, a.name);
    if (g == nullptr) {
      name_map_add(every_by_name, a.name, static_cast<uint32_t>(every.size()));
      every.push_back({&a});
    } else {
      every[*g].push_back(&a);
    }
    if (a.target.empty()) continue;
    g = name_map_find(by_name, a.name);
    if (g == nullptr) {
      name_map_add(by_name, a.name, static_cast<uint32_t>(groups.size()));
      groups.push_back({&a});
      continue;
    }
    auto& group = groups[*g];
    if (group.front()->file_index == a.file_index) group.push_back(&a);
  }
  // The function a name finally stands for, through at most a few macros.
  auto resolve = [&](std::string_view name) -> const char* {
    for (int step = 0; step < 8; ++step) {
      if (const char* const* d = defined(name)) return *d;
      const uint32_t* g = name_map_find(by_name, name);
      if (g == nullptr) return nullptr;
      name = groups[*g].front()->target;
    }
    return nullptr;
  };
  // Which files include a header, through any chain: asked only for the
  // headers whose macros hide a defined function, once each.
  std::vector<std::vector<int16_t>> included_by;
  for (const IncludeLink& link : includes) {
    if (link.file < 0) continue;
    if (included_by.size() <= static_cast<size_t>(link.file))
      included_by.resize(static_cast<size_t>(link.file) + 1);
    included_by[static_cast<size_t>(link.file)].push_back(link.includer);
  }
  std::vector<std::pair<int16_t, std::vector<char>>> reach;
  auto includes_header = [&](int16_t file, int16_t header) {
    for (const auto& r : reach)
      if (r.first == header) return static_cast<size_t>(file) < r.second.size() && r.second[file];
    std::vector<char> seen;
    std::vector<int16_t> work = {header};
    while (!work.empty()) {
      int16_t h = work.back();
      work.pop_back();
      if (static_cast<size_t>(h) >= seen.size()) seen.resize(static_cast<size_t>(h) + 1, 0);
      if (seen[h]) continue;
      seen[h] = 1;
      if (static_cast<size_t>(h) < included_by.size())
        for (int16_t by : included_by[static_cast<size_t>(h)]) work.push_back(by);
    }
    reach.emplace_back(header, std::move(seen));
    const std::vector<char>& r = reach.back().second;
    return static_cast<size_t>(file) < r.size() && r[file];
  };
  // The macro of the name that stands at a call, if any.
  auto standing = [&](std::string_view name, const TreeEntry& e) -> const MacroAlias* {
    const uint32_t* g = name_map_find(every_by_name, name);
    if (g == nullptr) return nullptr;
    // The file's own macro first; else a header's, unless the file
    // undefined the name before the call (headers are read after the
    // named files, so their macros may come later in the list).
    const MacroAlias* own = nullptr;
    const MacroAlias* header = nullptr;
    bool undefined = false;
    for (const MacroAlias* a : every[*g]) {
      if (a->file_index == e.file_index) {
        if (a->target.empty())
          undefined = undefined || a->line < e.line;
        else if (a->line < e.line && e.line < a->undef_line)
          own = a;
      } else if (!a->target.empty() && header == nullptr && a->file_index >= first_included &&
                 includes_header(e.file_index, a->file_index)) {
        header = a;
      }
    }
    const MacroAlias* found = own != nullptr ? own : undefined ? nullptr : header;
    return found;
  };
  std::vector<char> function_like(asked.count, 0);
  for (const Met& m : met)
    if (m.kind == MACRO) function_like[m.name] = 1;
  int64_t& counter = core().physical_tree_bytes;
  // Per name asked about: its macros' group (or none), and what a call of
  // it becomes where no source defines it: the functions its macros
  // finally stand for, each once, in order.
  constexpr int32_t NONE = -1;
  std::vector<int32_t> group_of(asked.count, NONE);
  std::vector<std::vector<const char*>> becomes(asked.count);
  for (size_t n = 0; n < asked.count; ++n) {
    const uint32_t* g = name_map_find(by_name, asked_names[n]);
    if (g == nullptr) continue;
    group_of[n] = static_cast<int32_t>(*g);
    if (defined_text[n] != nullptr) continue;
    for (const MacroAlias* a : groups[*g]) {
      const char* function = resolve(a->target);
      if (function != nullptr &&
          std::find(becomes[n].begin(), becomes[n].end(), function) == becomes[n].end())
        becomes[n].push_back(function);
    }
  }
  // A call that becomes one function is renamed on the run's processors,
  // each entry by one of them; the others, which need the file and line of
  // the call or entries made after it, follow on this thread in tree order.
  auto becomes_one = [&](const Met& m) {
    return m.kind == CALL && group_of[m.name] != NONE && defined_text[m.name] == nullptr &&
           becomes[m.name].size() == 1;
  };
  const size_t parts = std::max<size_t>(1, pieces.size());
  auto rename = [&](int part, int) {
    size_t from = met.size() * static_cast<size_t>(part) / parts;
    size_t to = met.size() * (static_cast<size_t>(part) + 1) / parts;
    for (size_t i = from; i < to; ++i)
      if (becomes_one(met[i])) met[i].entry->name = becomes[met[i].name].front();
  };
  if (parts > 1)
    run_pieces(static_cast<int>(parts), rename);
  else
    rename(0, 0);
  for (const Met& m : met) {
    if (m.kind != CALL || group_of[m.name] == NONE || becomes_one(m)) continue;
    TreeEntry* e = m.entry;
    if (defined_text[m.name] != nullptr) {
      // A defined function: a call through the macro only where it stands.
      // A function-like macro of the name is another branch of the same
      // #if, most likely, and keeps the call as written.
      if (function_like[m.name]) continue;
      const MacroAlias* a = standing(m.text, *e);
      if (a == nullptr) continue;
      if (const char* function = resolve(a->target)) e->name = function;
      continue;
    }
    const std::vector<const char*>& functions = becomes[m.name];
    if (functions.empty()) continue;
    e->name = functions.front();
    TreeEntry* last = e;
    for (size_t f = 1; f < functions.size(); ++f) {
      const char* function = functions[f];
      TreeEntry* c =
          counted_entry(lists.physical_pool, counter, counted_entry_bytes(std::strlen(function)));
      *c = *last;
      c->name = function;
      insert_entry_after(lists, last, c);
      last = c;
    }
  }
}

}  // namespace analyser
