// The physical tree index table: every definition of the Physical Tree,
// sorted by name, for lookups by binary search.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "trees.h"

namespace analyser {

struct IndexEntry {
  const char* name;  // the definition's own name text
  TreeEntry* definition;
};

struct IndexTable {
  std::vector<IndexEntry> entries;
  int32_t count = 0;
  // For each name, the index of its first entry, hashed by the name
  // (name_hash; -1 marks a free slot): a lookup is one probe or a few.
  std::vector<int32_t> first_by_name;
  size_t mask = 0;
};

// Builds the table from the DEFN entries; false when memory cannot be had.
// Same-named definitions keep their Physical Tree order.
bool build_index_table(const TreeLists& lists, IndexTable& table);

// The stop when the table cannot be made.
inline constexpr const char* INDEX_FAILED_MESSAGE = "\nUnable to create physical tree index table";

// The first definition of `name` in Physical Tree order, or none.
TreeEntry* find_definition(const char* name, const IndexTable& table);

// The definition that a call of `name` written in the file `file_index`
// goes to: that file's own definition of the name when it has one (a
// static function, or one of several same-named functions in a program),
// else the first in Physical Tree order, as find_definition; none when no
// file defines it. The viewer's tracking and lists and the export resolve
// call edges through this; the expansion applies the same rule
// (call_rule.h) to its own table of names.
TreeEntry* resolve_call(const char* name, int16_t file_index, const IndexTable& table);

// The definition the call entry `call` goes to: none for a call through a
// member or a use of a macro that hides the function (CallTarget), else
// resolve_call of its name and file.
inline TreeEntry* resolve_entry(const TreeEntry& call, const IndexTable& table) {
  if (call.target != CALLS_NAMED) return nullptr;
  return resolve_call(call.name, call.file_index, table);
}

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

// The hash of the `length` bytes of a name at `name` (1 to MAX_NAME; no
// zero byte needed after them), from its length and its first and last
// eight bytes (the first ones only, when it is shorter), read from the
// name's own bytes; every table of names by hash uses it.
inline uint64_t name_hash(const char* name, size_t length) {
  uint64_t head = 0, tail = 0;
  if (length >= 8) {
    std::memcpy(&head, name, 8);
    std::memcpy(&tail, name + length - 8, 8);
  } else {
    // The bytes as a little-endian load of them would give.
    for (size_t i = 0; i < length; ++i)
      head |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  uint64_t h = (head * 0x9E3779B97F4A7C15ULL) ^ tail ^ length;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 29);
}

// True when the `length` bytes at `a` and at `b` are the same: by their
// first and last eight bytes, read as name_hash reads them.
inline bool same_name(const char* a, const char* b, size_t length) {
  if (length < 8) return std::memcmp(a, b, length) == 0;
  uint64_t a8, b8;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  if (a8 != b8) return false;
  std::memcpy(&a8, a + length - 8, 8);
  std::memcpy(&b8, b + length - 8, 8);
  return a8 == b8 && (length <= 16 || std::memcmp(a + 8, b + 8, length - 16) == 0);
}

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
TreeEntry* find_hashed_definition(const DefinitionHash& hash, const char* name, size_t length);

}  // namespace analyser
