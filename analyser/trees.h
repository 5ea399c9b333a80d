// The records of both call trees: TreeEntry, its kind codes, the TreeLists
// that hold the Physical and the Logical Tree, and the pools they live in.
// Entries never move once made, so lists can link them freely.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace analyser {

enum EntryKind : int16_t {
  PROTO = 0,
  CALL = 1,
  DEFN = 2,
  MACRO = 3,
  RECUR = 4,
  GOTO = 5,
  LABEL = 6,
};

inline constexpr int MAX_NAME = 32;

struct TreeEntry {
  int16_t level = 0;
  int16_t kind = 0;
  int32_t line = 0;  // line number in the source file, 1 for the first
  int16_t tally = 0;
  int16_t file_index = 0;
  const char* name = nullptr;  // zero-terminated, at most 32 characters
  TreeEntry* next = nullptr;
  TreeEntry* prev = nullptr;
};

// Hands out TreeEntry records in blocks; records stay put until the pool
// is destroyed. Allocation failure throws std::bad_alloc for the caller.
struct EntryPool {
  std::vector<std::unique_ptr<TreeEntry[]>> blocks;
  size_t used_in_block = 0;
  size_t block_size = 0;
};

// Holds name texts, zero-terminated, in blocks that never move.
struct NamePool {
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used_in_block = 0;
  size_t block_size = 0;
};

TreeEntry* pool_new_entry(EntryPool& pool);
const char* pool_copy_name(NamePool& pool, const char* name, size_t length);

struct TreeLists {
  TreeEntry* physical_head = nullptr;
  TreeEntry* physical_cursor = nullptr;
  TreeEntry* physical_cursor2 = nullptr;
  TreeEntry* physical_tail = nullptr;
  TreeEntry* logical_head = nullptr;
  TreeEntry* logical_new = nullptr;
  TreeEntry* level_cursor = nullptr;
  TreeEntry* level_cursor_next = nullptr;
  TreeEntry* logical_tail = nullptr;

  EntryPool physical_pool;
  EntryPool logical_pool;
  NamePool names;
};

// Links `entry` after physical_tail (or as the head) and makes it the tail.
void append_entry(TreeLists& lists, TreeEntry* entry);

// Sets every record's prev to the record before it; the head's to none.
void link_back(TreeEntry* head);

// Within each file's run of entries, of two same-named definitions only the
// later survives; the earlier is unlinked. Other kinds are never removed.
void remove_duplicate_definitions(TreeLists& lists);

// Level 1 for CALL, RECUR, GOTO and LABEL entries, 0 for the rest.
void reset_physical_levels(TreeLists& lists);

}  // namespace analyser
