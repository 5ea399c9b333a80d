// The expansion's tables, made once per run: the Physical Tree's entries
// in list order, each with the definition its name resolves to; the
// definitions, each with its body as a run of those entries; and the
// names' slots by which a call finds its definition.
#pragma once
#include <cstdint>
#include <vector>

#include "core_tally.h"
#include "trees.h"
#include "trees/scratch_table.h"

namespace analyser::expansion {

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
  std::vector<int16_t> root_levels;  // the root's run's levels as scanned
};

// Fills the tables from the Physical Tree, in one walk of it that also
// gives every entry its physical_level (root_levels keeps the root's run's
// levels as scanned), and the names' slots from the definitions; notes
// where `root` is.
void index_physical_tree(Expansion& x, const TreeEntry* root);

// Gives the entries from `from` up to `end` but the definitions (they
// have theirs) their definitions. The names' slots lie anywhere in
// memory, so a few entries' slots are asked for at once, then the name
// texts they hold, so that those reads overlap.
void resolve_range(Expansion& x, int32_t from, int32_t end);

// Every entry's definition, the entries split into pieces resolved side
// by side: each piece writes only its own entries' definitions and reads
// the tables, which no piece changes.
void resolve_all(Expansion& x);

// The definition sources[source] resolves to.
inline int32_t definition_of(const Expansion& x, int32_t source) {
  return x.sources[static_cast<size_t>(source)].definition;
}

}  // namespace analyser::expansion
