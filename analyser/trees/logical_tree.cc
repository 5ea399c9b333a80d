// The expansion builds the tree level by level, as a copy of each called
// body under every node of the level being expanded. It works on two
// tables made once: the Physical Tree's entries in list order, each with
// the definition its name resolves to (found the first time it is asked
// for, then kept), and the definitions, each with its body as a run of
// those entries. A node keeps, while the expansion runs, the index of the
// entry it copies in its line field and its parent in prev; both are put
// right at the end (the line copied, prev left empty for link_back), so no
// node needs more memory than the finished tree does.
//
// The nodes of one level are the children made by the pass before, and
// they lie one after another in the pool in tree order: a pass walks only
// them. A body entry closes a recursion when its definition is that of the
// node being expanded or of one of its callers, the nearest earlier node of
// each lower level (macros aside; for a macro the nearest earlier other
// node of its level stands in). The callers are kept as a path with, per
// definition, a count of how often it is open on the path: the test is one
// look, and moving from one node to the next changes only the part of the
// path that differs.
#include "trees/logical_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "threads/worker_threads.h"
#include "trees/call_rule.h"
#include "trees/scratch_table.h"

namespace analyser {

namespace {

void print_level(std::FILE* report, int level, long calls) {
  if (report == nullptr) return;
  std::fprintf(report, "    Level %d was processed ", level);
  std::fprintf(report, ": Number of calls = %ld", calls);
  std::fprintf(report, ": Total core used = %ldK\n", static_cast<long>(core().total_bytes / 1024));
  std::fflush(report);
}

constexpr int32_t NO_DEFINITION = 0;  // definitions[0]: never open, no body
constexpr int32_t NO_OTHER = 0;       // the end of a chain of same-named definitions

struct Source {
  TreeEntry* entry;
  int32_t definition = NO_DEFINITION;  // index into Expansion::definitions
  int32_t line = 0;                    // the entry's, kept here for the nodes' last pass
};

struct Definition {
  int32_t body_first = 0;        // index of the first body entry in sources
  int32_t body_count = 0;        // 0: no body
  int32_t open = 0;              // times it is on the current path (the node included)
  int32_t next_same = NO_OTHER;  // the next definition of its name, in tree order
  int16_t file_index = 0;
  bool shown = false;     // with brief: its body has been copied once
  bool resolved = false;  // its body's entries have their definitions
};

// The first definition of a name in tree order, hashed by the name: its
// text to compare, and a check made of the top of its hash and its length
// to pass over most others without a look at their text.
struct NameSlot {
  const char* name = nullptr;  // null: free
  uint32_t check = 0;
  int32_t definition = NO_DEFINITION;
};

// The longest name whose length the check holds; longer ones are compared
// whole.
constexpr size_t CHECKED_LENGTH = 255;

uint32_t name_check(uint64_t h, size_t length) {
  return (static_cast<uint32_t>(h >> 32) & ~uint32_t{0xff}) |
         static_cast<uint32_t>(std::min(length, CHECKED_LENGTH));
}

// A run of nodes that lie one after another in the pool, in the order made.
struct Run {
  TreeEntry* first;
  TreeEntry* end;
};

struct Expansion {
  TreeLists& lists;
  bool recursion_check;
  bool brief;  // each body under its first call only
  long calls = 0;
  Table<Source> sources;  // the Physical Tree in list order
  Table<Definition> definitions;
  Table<NameSlot> names;
  size_t name_mask = 0;
  int32_t root_index = -1;  // of the root's definition in sources
  CoreTally* core;
  std::vector<Run> runs;  // every node, in the order made (one empty run first)
  // path[k]: the node of level k on the path to the node expanded last, and
  // the definition it counts in (NO_DEFINITION for none).
  std::vector<const TreeEntry*> path;
  std::vector<int32_t> path_definitions;
};

// The slot of `name` (`length` bytes, of hash `h`), or the free slot where
// it would go.
size_t name_slot(const Expansion& x, const char* name, size_t length, uint64_t h) {
  uint32_t check = name_check(h, length);
  for (size_t at = h & x.name_mask;; at = (at + 1) & x.name_mask) {
    const NameSlot& slot = x.names[at];
    if (slot.name == nullptr) return at;
    if (slot.check == check && (length < CHECKED_LENGTH ? same_name(slot.name, name, length)
                                                        : std::strcmp(slot.name, name) == 0))
      return at;
  }
}

// A few names at a time are hashed and their slots asked for at once, so
// that those reads, anywhere in memory, overlap.
constexpr int32_t AT_ONCE = 16;

// The fewest entries worth a piece of their own in resolve_all.
constexpr size_t RESOLVED_PER_PIECE = 32 * 1024;

// The definition a call (or definition) of a name written in the file
// `file_index` goes to, from the first definition of the name at `slot`,
// by the rule resolve_call applies too.
int32_t definition_in_file(const Expansion& x, const NameSlot& slot, int16_t file_index) {
  auto definition = [&](int32_t id) -> const Definition& {
    return x.definitions[static_cast<size_t>(id)];
  };
  return definition_for_call(
      slot.definition, NO_OTHER, file_index, [&](int32_t id) { return definition(id).file_index; },
      [&](int32_t id) { return definition(id).next_same; });
}

// Fills the tables from the Physical Tree, in one walk of it, and the
// names' slots from the definitions; notes where `root` is.
void index_physical_tree(Expansion& x, const TreeEntry* root) {
  // Each entry counted in the tally takes more than ENTRY_RECORD_BYTES: a
  // first size that most trees stay within (the tables grow past it).
  size_t expected = static_cast<size_t>(core().physical_tree_bytes) / ENTRY_RECORD_BYTES + 1024;
  reserve_table(x.sources, expected);
  reserve_table(x.definitions, expected / 4);
  push_item(x.definitions, Definition{});
  int32_t index = -1;
  for (TreeEntry* e = x.lists.physical_head; e != nullptr; e = e->next) {
    ++index;
    if (e == root) x.root_index = index;
    push_item(x.sources, Source{e, NO_DEFINITION, e->line});
    Definition& last = x.definitions.back();
    if (e->kind == DEFN) {
      push_item(x.definitions, Definition{index + 1, 0, 0, NO_OTHER, e->file_index, false, false});
    } else if (x.definitions.size() > 1 && last.body_first + last.body_count == index &&
               e->file_index == last.file_index) {
      // Entries up to the next definition are the body of the last one,
      // those of its own file only: a file starts outside every function.
      ++last.body_count;
    }
  }
  size_t size = 16;
  while (size < 2 * x.definitions.size()) size *= 2;
  reserve_table(x.names, size);
  std::uninitialized_fill_n(x.names.items, size, NameSlot{});
  x.names.count = size;
  x.name_mask = size - 1;
  // The last definition of each slot's name so far, to chain the next on.
  Table<int32_t> last_of_name;
  reserve_table(last_of_name, size);
  std::fill_n(last_of_name.items, size, NO_DEFINITION);
  const char* names[AT_ONCE];
  size_t lengths[AT_ONCE];
  uint64_t hashes[AT_ONCE];
  for (size_t start = 1; start < x.definitions.size(); start += AT_ONCE) {
    size_t stop = std::min(x.definitions.size(), start + AT_ONCE);
    for (size_t id = start; id < stop; ++id) {
      const char* name =
          x.sources[static_cast<size_t>(x.definitions[id].body_first - 1)].entry->name;
      names[id - start] = name;
      lengths[id - start] = std::strlen(name);
      hashes[id - start] = name_hash(name, lengths[id - start]);
      __builtin_prefetch(&x.names[hashes[id - start] & x.name_mask]);
    }
    for (size_t id = start; id < stop; ++id) {
      size_t k = id - start;
      size_t at = name_slot(x, names[k], lengths[k], hashes[k]);
      NameSlot& slot = x.names[at];
      // A definition goes to the first one of its name in its own file:
      // itself, unless an earlier one of the file has the name too.
      int32_t own = static_cast<int32_t>(id);
      if (slot.name == nullptr) {
        slot = NameSlot{names[k], name_check(hashes[k], lengths[k]), own};
      } else {
        x.definitions[static_cast<size_t>(last_of_name[at])].next_same = own;
        own = definition_in_file(x, slot, x.definitions[id].file_index);
      }
      last_of_name[at] = static_cast<int32_t>(id);
      x.sources[static_cast<size_t>(x.definitions[id].body_first - 1)].definition = own;
    }
  }
}

// Gives the entries from `from` up to `end` but the definitions (they
// have theirs) their definitions. The names' slots lie anywhere in
// memory, so a few entries' slots are asked for at once, then the name
// texts they hold, so that those reads overlap.
void resolve_range(Expansion& x, int32_t from, int32_t end) {
  uint64_t hashes[AT_ONCE];
  size_t lengths[AT_ONCE];
  Source* sources = x.sources.data();
  for (int32_t start = from; start < end; start += AT_ONCE) {
    int32_t stop = std::min(end, start + AT_ONCE);
    for (int32_t i = start; i < stop; ++i) {
      const TreeEntry* e = sources[i].entry;
      if (e->kind == DEFN) continue;
      lengths[i - start] = std::strlen(e->name);
      uint64_t h = name_hash(e->name, lengths[i - start]);
      hashes[i - start] = h;
      __builtin_prefetch(&x.names[h & x.name_mask]);
    }
    for (int32_t i = start; i < stop; ++i) {
      if (sources[i].entry->kind == DEFN) continue;
      const NameSlot& slot = x.names[hashes[i - start] & x.name_mask];
      if (slot.name != nullptr) __builtin_prefetch(slot.name);
    }
    for (int32_t i = start; i < stop; ++i) {
      const TreeEntry* e = sources[i].entry;
      if (e->kind == DEFN) continue;
      const NameSlot& slot = x.names[name_slot(x, e->name, lengths[i - start], hashes[i - start])];
      // A call through a member, or of a macro that hides the function,
      // calls no function of its name.
      sources[i].definition = slot.name == nullptr || e->target != CALLS_NAMED
                                  ? NO_DEFINITION
                                  : definition_in_file(x, slot, e->file_index);
    }
  }
}

// Every entry's definition, the entries split into pieces resolved side
// by side: each piece writes only its own entries' definitions and reads
// the tables, which no piece changes.
void resolve_all(Expansion& x) {
  int32_t count = static_cast<int32_t>(x.sources.size());
  int pieces = piece_count(x.sources.size(), RESOLVED_PER_PIECE);
  auto work = [&x, count, pieces](int piece, int) {
    resolve_range(x, static_cast<int32_t>(int64_t{count} * piece / pieces),
                  static_cast<int32_t>(int64_t{count} * (piece + 1) / pieces));
  };
  run_pieces(pieces, work);
}

int32_t definition_of(const Expansion& x, int32_t source) {
  return x.sources[static_cast<size_t>(source)].definition;
}

// While the expansion runs a node's line holds the index of its entry.
int32_t source_of(const TreeEntry* node) { return node->line; }

// A new Logical Tree node counted as `bytes`, a copy of sources[source]
// with `parent` above it; `allowed` when the budget was asked for it
// already. Without /BRIEF, running out of the budget says how to get a
// tree that fits, or that the recursion check is off.
TreeEntry* new_node(Expansion& x, int32_t bytes, int32_t source, int16_t level, int16_t kind,
                    TreeEntry* parent, bool allowed = false) {
  TreeEntry* node = nullptr;
  if (allowed || core_allows(bytes)) node = pool_new_entry(x.lists.logical_pool);
  if (node == nullptr) {
    if (x.brief) out_of_memory();
    // No allocation here: the heap may be what ran out.
    static char stop[160];
    std::snprintf(stop, sizeof stop, "%s%s", MEMORY_MESSAGE,
                  x.recursion_check ? TOO_LARGE_HINT : NO_RECURSION_CHECK_HINT);
    report_and_exit(stop);
  }
  x.core->logical_tree_bytes += bytes;
  if (x.runs.back().end != node) x.runs.push_back(Run{node, node});
  ++x.runs.back().end;
  const TreeEntry* e = x.sources[static_cast<size_t>(source)].entry;
  node->level = level;
  node->kind = kind;
  node->line = source;
  node->tally = e->tally;
  node->file_index = e->file_index;
  node->target = e->target;
  node->name = e->name;
  node->prev = parent;
  return node;
}

// Copies the root's run (main() or the function /ROOT= names, with its
// body) as the first nodes.
std::string expand_main(Expansion& x, const SourceSet& set) {
  TreeLists& lists = x.lists;
  int32_t first = x.root_index;
  const TreeEntry* main_entry = x.sources[static_cast<size_t>(first)].entry;
  std::string main_source = set.names[main_entry->file_index];
  lists.logical_head = lists.logical_tail = nullptr;
  size_t stop = static_cast<size_t>(first) + 1;
  while (stop < x.sources.size() && x.sources[stop].entry->kind != DEFN &&
         x.sources[stop].entry->file_index == main_entry->file_index)
    ++stop;
  resolve_range(x, first, static_cast<int32_t>(stop));
  // The callers of the run's level 1 nodes: main at level 0, if it counts.
  TreeEntry* root = nullptr;
  for (size_t i = static_cast<size_t>(first); i < stop; ++i) {
    const TreeEntry* e = x.sources[i].entry;
    TreeEntry* node = new_node(x, counted_entry_bytes(std::strlen(e->name)),
                               static_cast<int32_t>(i), e->level, e->kind,
                               e->level == 1 ? root : nullptr);
    ++x.calls;
    total_core();
    append_node(lists, node);
    if (lists.logical_head == node && node->level == 0 && node->kind != MACRO) root = node;
  }
  --x.calls;
  return main_source;
}

// The nearest node of level `level` before `node` (a macro of that level)
// that is no macro, or none. Only the nodes between each of its callers
// and the next one down can be of its level, so those are searched, from
// its parent up.
const TreeEntry* stand_in_caller(const Expansion& x, const TreeEntry* node, int16_t level) {
  const TreeEntry* stop = node;
  for (const TreeEntry* above = node->prev;; above = above->prev) {
    const TreeEntry* found = nullptr;
    const TreeEntry* from = above != nullptr ? above->next : x.lists.logical_head;
    for (const TreeEntry* e = from; e != stop; e = e->next)
      if (e->level == level && e->kind != MACRO) found = e;
    if (found != nullptr || above == nullptr) return found;
    stop = above;
  }
}

// The definition `node`, a caller at `level`, counts in on the path.
int32_t caller_definition(Expansion& x, const TreeEntry* node, int16_t level) {
  if (node->kind == MACRO) node = stand_in_caller(x, node, level);
  return node == nullptr ? NO_DEFINITION : definition_of(x, source_of(node));
}

// Makes `parent` (of level `level`) and its callers the path.
void follow_path(Expansion& x, const TreeEntry* parent, int16_t level) {
  for (int16_t k = level; k >= 0; --k) {
    size_t at = static_cast<size_t>(k);
    if (x.path[at] == parent) return;
    if (x.path_definitions[at] != NO_DEFINITION)
      --x.definitions[static_cast<size_t>(x.path_definitions[at])].open;
    int32_t id = parent != nullptr ? caller_definition(x, parent, k) : NO_DEFINITION;
    if (id != NO_DEFINITION) ++x.definitions[static_cast<size_t>(id)].open;
    x.path[at] = parent;
    x.path_definitions[at] = id;
    if (parent != nullptr) parent = parent->prev;
  }
}

// Inserts a copy of the body of definitions[id] after `node`, at level
// `level` + 1.
void insert_children(Expansion& x, TreeEntry* node, int16_t level, int32_t id) {
  Definition& d = x.definitions[static_cast<size_t>(id)];
  int16_t child_level = static_cast<int16_t>(level + 1);
  TreeEntry* after = node->next;
  TreeEntry* last = node;
  const int32_t first = d.body_first, end = d.body_first + d.body_count;
  if (!d.resolved) {
    resolve_range(x, first, end);
    d.resolved = true;
  }
  bool allowed = core_allows_run(ENTRY_RECORD_BYTES, d.body_count);
  const Source* sources = x.sources.data();
  const Definition* definitions = x.definitions.data();
  x.calls += end - first;
  for (int32_t i = first; i < end; ++i) {
    TreeEntry* e = sources[i].entry;
    // An entry once made RECUR stays RECUR wherever its body is copied
    // later, and a RECUR node is never expanded.
    bool recursive = e->kind == RECUR ||
                     (x.recursion_check && definitions[sources[i].definition].open > 0);
    if (recursive) e->kind = RECUR;
    TreeEntry* child = new_node(x, ENTRY_RECORD_BYTES, i,
                                recursive ? static_cast<int16_t>(-child_level) : child_level,
                                e->kind, node, allowed);
    last->next = child;
    last = child;
  }
  last->next = after;
  if (after == nullptr) x.lists.logical_tail = last;
}

// One pass: expands every node of level `level` among the nodes made from
// `from` (in runs[from_run]) up to `end` (in runs[end_run]); true when any
// was expanded.
bool expand_level(Expansion& x, int16_t level, size_t from_run, TreeEntry* from, size_t end_run,
                  TreeEntry* end) {
  bool expanded = false;
  x.path.resize(static_cast<size_t>(level), nullptr);
  x.path_definitions.resize(static_cast<size_t>(level), NO_DEFINITION);
  for (size_t r = from_run; r <= end_run && r < x.runs.size(); ++r) {
    // Runs made during this pass come after `end`: read their bounds now.
    TreeEntry* node = r == from_run ? from : x.runs[r].first;
    TreeEntry* stop = r == end_run ? end : x.runs[r].end;
    for (; node != stop; ++node) {
      if (node->level != level) continue;
      int32_t id = definition_of(x, source_of(node));
      Definition& d = x.definitions[static_cast<size_t>(id)];
      if (d.body_count == 0) continue;
      // With brief, a body shown once is not copied again: the node stays
      // a leaf with its mark.
      if (x.brief) {
        if (d.shown) {
          node->body_elsewhere = true;
          continue;
        }
        d.shown = true;
      }
      // Children of this node would pass the deepest call level there is.
      if (level == MAX_CALL_LEVEL) report_and_exit(CHAIN_TOO_DEEP_MESSAGE);
      follow_path(x, node->prev, static_cast<int16_t>(level - 1));
      ++d.open;
      insert_children(x, node, level, id);
      --x.definitions[static_cast<size_t>(id)].open;
      expanded = true;
    }
  }
  return expanded;
}

// Gives every node its line back, makes its level positive and empties
// prev.
void finish_nodes(Expansion& x) {
  for (const Run& run : x.runs)
    for (TreeEntry* node = run.first; node != run.end; ++node) {
      node->line = x.sources[static_cast<size_t>(node->line)].line;
      if (node->level < 0) node->level = static_cast<int16_t>(-node->level);
      node->prev = nullptr;
    }
}

}  // namespace

std::string build_logical_tree(TreeLists& lists, const SourceSet& set, bool recursion_check,
                               std::FILE* report) {
  if (lists.physical_head == nullptr) report_and_exit("\n  Not a valid C file\n");
  const TreeEntry* root = find_root(lists.physical_head, set);
  if (root == nullptr) report_root_not_found(set);
  Expansion x{lists, recursion_check, set.brief, 0, {}, {}, {}, 0, -1, &core(), {}, {}, {}};
  x.runs.push_back(Run{nullptr, nullptr});
  index_physical_tree(x, root);
  // A brief tree has at most about as many nodes as the Physical Tree has
  // entries, a full one mostly more.
  if (!pool_start_large(lists.logical_pool, x.sources.size())) out_of_memory();
  // A full tree copies most bodies, many of them often: every entry's
  // definition is found at once. With brief each body is copied once at
  // most, often few of them: a body's entries are resolved when it is
  // first copied.
  if (!x.brief) {
    resolve_all(x);
    for (Definition& d : x.definitions) d.resolved = true;
  }
  std::string main_source = expand_main(x, set);
  // main()'s body is the first one shown.
  if (set.brief)
    x.definitions[static_cast<size_t>(definition_of(x, source_of(lists.logical_head)))].shown =
        true;
  print_level(report, 1, x.calls);
  long total = 0;
  // The nodes of the level to expand: from the start of the pool so far.
  size_t from_run = 1;
  TreeEntry* from = x.runs[1].first;
  for (int16_t level = 1;; ++level) {
    total += x.calls;
    x.calls = 0;
    size_t end_run = x.runs.size() - 1;
    TreeEntry* end = x.runs.back().end;
    bool expanded = expand_level(x, level, from_run, from, end_run, end);
    if (!expanded) break;
    from_run = end_run;
    from = end;
    total_core();
    print_level(report, level + 1, x.calls);
  }
  if (report != nullptr)
    std::fprintf(report, "  Total number of calls in Logical Tree = %ld\n", total);
  finish_nodes(x);
  return main_source;
}

Status root_not_found_status(const SourceSet& set) {
  std::string message = std::string("\nUnable to find ") + root_name(set) + "()";
  if (!set.root_file.empty()) message += " in " + set.root_file;
  message += "\n";
  return stop_status(message.c_str());
}

void report_root_not_found(const SourceSet& set) { end_with(root_not_found_status(set)); }

}  // namespace analyser
