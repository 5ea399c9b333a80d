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

// Sorts the definitions of one stretch of the Physical Tree as
// sort_index_table does, in place: their entries lie in one block in tree
// order, so equal names are ordered by where their entries lie. Takes no
// memory; never fails.
void sort_index_part(std::vector<IndexEntry>& part);

// Makes `table` of `count` parts, each sorted as sort_index_table sorts
// and taken from consecutive stretches of the Physical Tree in order;
// same-named definitions keep their order. The parts are used up. False
// when memory cannot be had.
bool merge_index_tables(std::vector<IndexEntry>* parts, int count, IndexTable& table);

// The first definition of `name` in Physical Tree order, or none.
TreeEntry* find_definition(const char* name, const IndexTable& table);

// Frees the table's entries; the table is empty afterwards.
void release_index_table(IndexTable& table);

}  // namespace analyser
