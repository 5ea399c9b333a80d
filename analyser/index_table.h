// The physical tree index table: every definition of the Physical Tree,
// sorted by name, for lookups by binary search.
#pragma once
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

// Sorts a table whose entries were put in Physical Tree order, and sets
// its count; same-named definitions keep their order. Never fails.
void sort_index_table(IndexTable& table);

// The first definition of `name` in Physical Tree order, or none.
TreeEntry* find_definition(const char* name, const IndexTable& table);

// Frees the table's entries; the table is empty afterwards.
void release_index_table(IndexTable& table);

}  // namespace analyser
