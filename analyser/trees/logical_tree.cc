// The expansion builds the tree level by level, as a copy of each called
// body under every node of the level being expanded. It works on two
// tables made once: the Physical Tree's entries in list order, each with
// the definition its name resolves to (found the first time it is asked
// for, then kept), and the definitions, each with its body as a run of
// those entries. A node keeps, while the expansion runs, the index of the
// entry it copies in its line field and its parent in prev; both are put
// right at the end (the line copied, prev the node before), so no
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

#include <cstdio>
#include <cstring>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "trees/expansion_tables.h"

namespace analyser {

namespace {

using namespace expansion;

void print_level(std::FILE* report, int level, long calls) {
  if (report == nullptr) return;
  std::fprintf(report, "    Level %d was processed ", level);
  std::fprintf(report, ": Number of calls = %ld", calls);
  std::fprintf(report, ": Total core used = %ldK\n", static_cast<long>(core().total_bytes / 1024));
  std::fflush(report);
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
    int16_t level = x.root_levels[i - static_cast<size_t>(first)];
    TreeEntry* node = new_node(x, counted_entry_bytes(std::strlen(e->name)),
                               static_cast<int32_t>(i), level, e->kind,
                               level == 1 ? root : nullptr);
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
    if (recursive) {
      e->kind = RECUR;
      e->level = physical_level(RECUR);
    }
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

// Gives every node its line back, makes its level positive and links it
// back to the node before it, in one walk of the tree.
void finish_nodes(Expansion& x) {
  TreeEntry* before = nullptr;
  for (TreeEntry* node = x.lists.logical_head; node != nullptr; node = node->next) {
    node->line = x.sources[static_cast<size_t>(node->line)].line;
    if (node->level < 0) node->level = static_cast<int16_t>(-node->level);
    node->prev = before;
    before = node;
  }
}

}  // namespace

std::string build_logical_tree(TreeLists& lists, const SourceSet& set, bool recursion_check,
                               std::FILE* report) {
  if (lists.physical_head == nullptr) report_and_exit("\n  Not a valid C file\n");
  const TreeEntry* root = find_root(lists.physical_head, set);
  if (root == nullptr) report_root_not_found(set);
  Expansion x{lists, recursion_check, set.brief, 0, {}, {}, {}, 0, -1, &core(), {}, {}, {}, {}};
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
