// The expansion makes one pass over the list per call level. A pass keeps,
// for every level below the one it expands, the nearest earlier node of that
// level (macros aside): together with the node being expanded these are the
// node's callers, as the call tree window shows them, so a body entry closes
// a recursion exactly when it names one of them. That costs at most the
// depth of the tree per entry, and a pass stays linear in the list.
#include "logical_tree.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core_tally.h"
#include "fatal.h"

namespace analyser {

namespace {

void copy_entry(TreeEntry* node, const TreeEntry* entry) {
  node->level = entry->level;
  node->kind = entry->kind;
  node->line = entry->line;
  node->tally = entry->tally;
  node->file_index = entry->file_index;
  node->name = entry->name;
  node->next = nullptr;
  node->prev = nullptr;
}

bool same_name_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

void print_level(int level, long calls) {
  std::printf("    Level %d was processed ", level);
  std::printf(": Number of calls = %ld", calls);
  std::printf(": Total core used = %ldK\n",
              static_cast<long>(core().total_bytes / 1024));
  std::fflush(stdout);
}

// A name text and the file of the entry that holds it.
struct NameInFile {
  const char* name;
  int16_t file_index;
  bool operator==(const NameInFile&) const = default;
};

struct NameInFileHash {
  size_t operator()(const NameInFile& k) const {
    return std::hash<const char*>()(k.name) ^
           (static_cast<size_t>(static_cast<uint16_t>(k.file_index)) * 0x9E3779B97F4A7C15ULL);
  }
};

struct Expansion {
  TreeLists& lists;
  const IndexTable& table;
  bool recursion_check;
  bool brief;  // each body under its first call only
  long calls = 0;
  // callers[k]: the nearest earlier non-macro node of level k in this pass.
  std::vector<const TreeEntry*> callers;
  // Definitions found so far, by name text and the caller's file: nodes
  // share their name texts with the Physical Tree, so one search serves
  // every copy of an entry.
  std::unordered_map<NameInFile, TreeEntry*, NameInFileHash> definitions;
  // With brief: the definitions whose body has been copied once.
  std::unordered_set<const TreeEntry*> expanded;
};

// A new Logical Tree node counted as `bytes`. Without /BRIEF, running out
// of the budget says how to get a tree that fits, or that the recursion
// check is off.
TreeEntry* new_node(Expansion& x, int32_t bytes) {
  TreeEntry* node = nullptr;
  if (core_allows(bytes)) node = pool_new_entry(x.lists.logical_pool);
  if (node == nullptr) {
    if (x.brief) out_of_memory();
    // No allocation here: the heap may be what ran out.
    static char stop[160];
    std::snprintf(stop, sizeof stop, "%s%s", MEMORY_MESSAGE,
                  x.recursion_check ? TOO_LARGE_HINT : NO_RECURSION_CHECK_HINT);
    report_and_exit(stop);
  }
  core().logical_tree_bytes += bytes;
  return node;
}

// The definition the call (or definition) `e` goes to (resolve_call),
// remembered per name text and file.
TreeEntry* definition_of(Expansion& x, const TreeEntry* e) {
  auto [it, added] = x.definitions.try_emplace(NameInFile{e->name, e->file_index}, nullptr);
  if (added) it->second = resolve_call(e->name, e->file_index, x.table);
  return it->second;
}

// Copies main()'s run (main itself and its body) as the first nodes.
std::string expand_main(Expansion& x, const SourceSet& set) {
  TreeLists& lists = x.lists;
  TreeEntry* first = nullptr;
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (same_name_ignoring_case(e->name, "main")) {
      first = e;
      break;
    }
  if (first == nullptr) report_and_exit("\nUnable to find main()\n");
  std::string main_source = set.names[first->file_index];
  lists.logical_head = lists.logical_tail = nullptr;
  for (TreeEntry* e = first; e != nullptr; e = e->next) {
    if (e != first && e->kind == DEFN) break;
    TreeEntry* node = new_node(x, counted_entry_bytes(std::strlen(e->name)));
    ++x.calls;
    total_core();
    copy_entry(node, e);
    append_node(lists, node);
  }
  --x.calls;
  lists.logical_new = lists.level_cursor = lists.level_cursor_next = nullptr;
  lists.physical_cursor = lists.physical_cursor2 = nullptr;
  return main_source;
}

// True when the function that body entry `e` calls is the node being
// expanded or one of its callers. Same names in two files may be two
// functions, so the definitions are compared.
bool closes_recursion(Expansion& x, const TreeEntry* node, const TreeEntry* e) {
  TreeEntry* defn = definition_of(x, e);
  if (defn == nullptr) return false;
  if (definition_of(x, node) == defn) return true;
  for (const TreeEntry* caller : x.callers)
    if (caller != nullptr && definition_of(x, caller) == defn) return true;
  return false;
}

// Inserts a copy of the body run after the level cursor, at level L + 1.
void insert_children(Expansion& x, int16_t level, TreeEntry* first,
                     TreeEntry* last) {
  TreeLists& lists = x.lists;
  TreeEntry* node = lists.level_cursor;
  int16_t child_level = static_cast<int16_t>(level + 1);
  for (TreeEntry* e = first;; e = e->next) {
    TreeEntry* child = new_node(x, ENTRY_RECORD_BYTES);
    // An entry once made RECUR stays RECUR wherever its body is copied
    // later, and a RECUR node is never expanded.
    bool recursive = e->kind == RECUR ||
                     (x.recursion_check && closes_recursion(x, node, e));
    if (recursive) {
      e->level = static_cast<int16_t>(-child_level);
      e->kind = RECUR;
    } else {
      e->level = child_level;
    }
    ++x.calls;
    copy_entry(child, e);
    lists.logical_new = child;
    lists.level_cursor->next = child;
    lists.level_cursor = child;
    if (e == last) break;
  }
  lists.level_cursor->next = lists.level_cursor_next;
  if (lists.level_cursor_next == nullptr) lists.logical_tail = lists.level_cursor;
}

// One pass: expands every node of level L; true when any was expanded.
bool expand_level(Expansion& x, int16_t level) {
  TreeLists& lists = x.lists;
  bool expanded = false;
  x.callers.assign(static_cast<size_t>(level), nullptr);
  lists.level_cursor = nullptr;
  lists.level_cursor_next = lists.logical_head;
  while (lists.level_cursor_next != nullptr) {
    TreeEntry* node = lists.level_cursor_next;
    lists.level_cursor = node;
    lists.level_cursor_next = node->next;
    if (node->level != level) {
      if (node->level >= 0 && node->level < level && node->kind != MACRO)
        x.callers[static_cast<size_t>(node->level)] = node;
      continue;
    }
    TreeEntry* first;
    TreeEntry* last;
    TreeEntry* defn = definition_of(x, node);
    if (!body_of(defn, first, last)) continue;
    // With brief, a body shown once is not copied again: the node stays a
    // leaf with its mark.
    if (x.brief && !x.expanded.insert(defn).second) {
      node->body_elsewhere = true;
      continue;
    }
    // Children of this node would pass the deepest call level there is.
    if (level == MAX_CALL_LEVEL) report_and_exit(CHAIN_TOO_DEEP_MESSAGE);
    lists.physical_cursor = first;
    lists.physical_cursor2 = last;
    insert_children(x, level, first, last);
    expanded = true;
  }
  return expanded;
}

}  // namespace

bool body_of(TreeEntry* defn, TreeEntry*& first, TreeEntry*& last) {
  if (defn == nullptr || defn->next == nullptr || defn->next->kind == DEFN)
    return false;
  first = defn->next;
  last = first;
  while (last->next != nullptr && last->next->kind != DEFN) last = last->next;
  return true;
}

bool find_callee_body(const TreeEntry& call, const IndexTable& table,
                      TreeEntry*& first, TreeEntry*& last) {
  return body_of(resolve_call(call.name, call.file_index, table), first, last);
}

std::string build_logical_tree(TreeLists& lists, const SourceSet& set,
                               bool recursion_check, const IndexTable& table) {
  if (lists.physical_head == nullptr)
    report_and_exit("\n  Not a valid C file\n");
  if (find_definition("main", table) == nullptr)
    report_and_exit("\nUnable to find main()\n");
  Expansion x{lists, table, recursion_check, set.brief, 0, {}, {}, {}};
  std::string main_source = expand_main(x, set);
  // main()'s body is the first one shown.
  if (set.brief) x.expanded.insert(definition_of(x, lists.logical_head));
  print_level(1, x.calls);
  long total = 0;
  for (int16_t level = 1;; ++level) {
    total += x.calls;
    x.calls = 0;
    if (!expand_level(x, level)) break;
    total_core();
    print_level(level + 1, x.calls);
  }
  std::printf("  Total number of calls in Logical Tree = %ld\n", total);
  lists.level_cursor = lists.level_cursor_next = lists.logical_new = nullptr;
  lists.physical_cursor = lists.physical_cursor2 = nullptr;
  return main_source;
}

void fix_recur_levels(TreeLists& lists) {
  for (TreeEntry* e = lists.logical_head; e != nullptr; e = e->next)
    if (e->level < 0) e->level = static_cast<int16_t>(-e->level);
}

}  // namespace analyser
