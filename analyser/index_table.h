// The physical tree index table: every definition of the Physical Tree,
// sorted by name, for lookups by binary search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trees.h"

namespace analyser {

struct IndexEntry {
  char name[MAX_NAME];  // zero-padded; a 32-character name has no zero byte
  TreeEntry* definition;
};

struct IndexTable {
  std::vector<IndexEntry> entries;
  int32_t count = 0;
};

// Builds the table from the DEFN entries; false when memory cannot be had.
// Same-named definitions keep their Physical Tree order.
bool build_index_table(const TreeLists& lists, IndexTable& table);

// The stop when the table cannot be made.
inline constexpr const char* INDEX_FAILED_MESSAGE =
    "\nUnable to create physical tree index table";

// The first definition of `name` in Physical Tree order, or none.
TreeEntry* find_definition(const char* name, const IndexTable& table);

// Frees the table's entries; the table is empty afterwards.
void release_index_table(IndexTable& table);

// The definitions by name for lookups by hash, where sorting them would
// cost more than it serves: the first definition of each name in Physical
// Tree order, as find_definition answers. Made once, then only read (by
// any number of threads at once).
struct DefinitionHash {
  struct Slot {
    uint64_t hash = 0;
    TreeEntry* definition = nullptr;  // null: free
  };
  std::vector<Slot> slots;
  size_t mask = 0;
};

// Empties `hash` and makes room for `count` definitions; false when memory
// cannot be had.
bool start_definition_hash(DefinitionHash& hash, size_t count);

// Adds `definition` unless one of the same name is there already (the
// earlier in tree order is kept). At most the count given at the start.
void add_definition(DefinitionHash& hash, TreeEntry* definition);

// The definitions of `table`, hashed; false when memory cannot be had.
bool hash_index_table(const IndexTable& table, DefinitionHash& hash);

// The definition that find_definition would give for the `length` bytes
// at `name` (1 to MAX_NAME; no zero byte needed after them), or none.
TreeEntry* find_hashed_definition(const DefinitionHash& hash, const char* name,
                                  size_t length);

}  // namespace analyser
