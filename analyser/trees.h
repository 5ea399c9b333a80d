// The records of both call trees: TreeEntry, its kind codes, the TreeLists
// that hold the Physical and the Logical Tree, and the pools they live in.
// Entries never move once made, so lists can link them freely.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "source_set.h"

namespace analyser {

enum EntryKind : int16_t {
  PROTO = 0,
  CALL = 1,
  DEFN = 2,
  MACRO = 3,
  RECUR = 4,
  GOTO = 5,
  LABEL = 6,
  REF = 7,  // a function named in a body without a call: it may run from there
};

// The longest name kept whole (a record's length field allows it); data
// files of the original layout, which carry no tag, hold at most
// UNTAGGED_NAME_LIMIT characters.
inline constexpr int MAX_NAME = 255;
inline constexpr int UNTAGGED_NAME_LIMIT = 32;

// What a CALL entry's name calls, where the name alone does not say: a
// call through a member, or a use of a function-like macro that hides a
// function of the same name, never goes to a function of that name.
enum CallTarget : uint8_t {
  CALLS_NAMED = 0,   // the function (or else the macro) of that name
  CALLS_MEMBER = 1,  // "p->fn(x)", "s.fn(x)": the pointer a member holds
  CALLS_MACRO = 2,   // the macro of that name, defined after a function of it
};

struct TreeEntry {
  int16_t level = 0;
  int16_t kind = 0;
  int32_t line = 0;  // line number in the source file, 1 for the first
  int16_t tally = 0;
  int16_t file_index = 0;
  bool body_elsewhere = false;   // a CALL whose body the tree shows elsewhere
  uint8_t target = CALLS_NAMED;  // CallTarget of a CALL or RECUR entry
  const char* name = nullptr;    // zero-terminated, at most MAX_NAME characters
  TreeEntry* next = nullptr;
  TreeEntry* prev = nullptr;
};

// What the CoreTally counts for one tree record (its size on disk) and
// for one Physical Tree entry with its name and zero byte.
inline constexpr int32_t ENTRY_RECORD_BYTES = 22;
inline constexpr int32_t counted_entry_bytes(size_t name_length) {
  return ENTRY_RECORD_BYTES + static_cast<int32_t>(name_length) + 1;
}

// A block of raw memory of a pool, freed with the pool.
struct FreeBlock {
  void operator()(void* memory) const { std::free(memory); }
};
using PoolBlock = std::unique_ptr<void, FreeBlock>;

// Hands out TreeEntry records in blocks; records stay put until the pool
// is destroyed.
struct EntryPool {
  std::vector<PoolBlock> blocks;
  TreeEntry* next_free = nullptr;
  TreeEntry* block_end = nullptr;
  size_t block_size = 0;  // entries in the last block made one at a time
};

// Holds name texts, zero-terminated, in blocks that never move.
struct NamePool {
  std::vector<PoolBlock> blocks;
  char* next_free = nullptr;
  char* block_end = nullptr;
};

// Takes a new block for pool_new_entry; false when memory cannot be had.
bool pool_grow(EntryPool& pool);

// A new, zeroed entry; null when memory cannot be had.
inline TreeEntry* pool_new_entry(EntryPool& pool) {
  if (pool.next_free == pool.block_end && !pool_grow(pool)) return nullptr;
  return new (pool.next_free++) TreeEntry{};
}

// Makes room for `count` more entries in one block, so that many entries
// known in advance lie together; false when memory cannot be had.
bool pool_reserve(EntryPool& pool, size_t count);

// For a tree of about `count` entries or more, when they fill an eighth of
// a huge page or more: makes the pool's blocks large from here on, the
// next one of at least `count` entries, it and every later one filling
// whole huge pages, so that the tree is filled with few page faults (only
// the pages its entries reach become resident). Leaves a pool for fewer
// entries as it is. False when memory cannot be had.
bool pool_start_large(EntryPool& pool, size_t count);

// Memory for tables that live only while one pass runs: `bytes` bytes, on
// huge pages from the size of one up (a few faults instead of many; a
// smaller table would leave most of its page zeroed and unused); null
// when memory cannot be had. Not zeroed.
PoolBlock take_scratch(size_t bytes);

// A zero-terminated copy of `length` bytes of `name`; null when memory
// cannot be had.
const char* pool_copy_name(NamePool& pool, const char* name, size_t length);

// Room for `bytes` bytes of names in one piece, taken from the pool (the
// caller fills it); null when memory cannot be had.
char* pool_take_name_space(NamePool& pool, size_t bytes);

// The counted form: adds `bytes` to the CoreTally counter, then takes the
// entry. Past the budget or without memory it stops the program with the
// memory message.
TreeEntry* counted_entry(EntryPool& pool, int64_t& counter, int32_t bytes);

struct TreeLists {
  TreeEntry* physical_head = nullptr;
  TreeEntry* physical_tail = nullptr;
  TreeEntry* logical_head = nullptr;
  TreeEntry* logical_tail = nullptr;

  // After a reload, until the run first needs it: the Physical Tree is
  // not built yet (only its data file's head was read).
  bool physical_later = false;

  EntryPool physical_pool;
  EntryPool logical_pool;
  NamePool names;
  // By file index, each source's facts as it was opened for reading (the
  // analysis sizes the list before the scan; a reload leaves it empty).
  std::vector<SourceFacts> source_facts;
  // Lists of a worker scanning beside others: its Physical Tree entries
  // are counted there, in bytes taken from the budget ahead. Null: in the
  // CoreTally's physical_tree_bytes, with core_allows.
  struct SharedTaking* shared = nullptr;
};

// A worker's count of the bytes its entries take, and what it has taken
// from the budget (core_take_shared) and not yet used: it takes
// SHARED_TAKING_BYTES at a time, so that workers seldom meet at the
// shared count.
struct SharedTaking {
  int64_t counted = 0;
  int64_t unused = 0;
};
inline constexpr int64_t SHARED_TAKING_BYTES = 64 * 1024;

// A new Physical Tree entry of `bytes` counted bytes, counted as the lists
// say (shared). Past the budget or without memory it stops the
// program with the memory message.
TreeEntry* counted_physical_entry(TreeLists& lists, int32_t bytes);

// Moves every block of `from`'s pools into `into`'s, so that the entries
// and names made in `from` live as long as `into` does; `into` goes on
// filling its own last blocks. Stops the program with the memory message
// when the block lists cannot grow.
void adopt_pools(TreeLists& into, TreeLists& from);

// Links `entry` after physical_tail (or as the head) and makes it the tail.
void append_entry(TreeLists& lists, TreeEntry* entry);

// The same for the Logical Tree: after logical_tail, or as logical_head.
void append_node(TreeLists& lists, TreeEntry* node);

// Links `entry` into the Physical Tree after `after` (first, when `after`
// is null), making it the tail when nothing follows it: for entries made
// after the scan in the places they belong to (references, the functions
// an object-like macro names, the entries of pasted names).
void insert_entry_after(TreeLists& lists, TreeEntry* after, TreeEntry* entry);

// The definition the Logical Tree grows from, the one rule of the
// analysis, the reload, the viewer and the export: the first definition in
// source order (the Physical Tree's order) whose name is exactly
// root_name(set), main() unless /ROOT= names another; with /ROOT=FILE:NAME
// the first in the file so named. Null when there is none.
const TreeEntry* find_root(const TreeEntry* physical_head, const SourceSet& set);

// Sets every record's prev to the record before it; the head's to none.
void link_back(TreeEntry* head);

// Within each file's run of entries, a definition of a name the file
// defined before (in another #if branch) is unlinked and the entries up to
// its next definition join the first one's, after those it has: one
// function with the calls of every branch. Other kinds are never removed.
void remove_duplicate_definitions(TreeLists& lists);

// The same for the file runs from `from` up to `until` (the first entry of
// a later file run, or none for the list's end), so that pieces of the
// list are done side by side: the span stays linked forwards from `from`
// (never removed) to `until`; its backward links are left as they were.
// Returns the span's last entry, or none when it is empty.
TreeEntry* remove_duplicates_between(TreeEntry* from, TreeEntry* until);

// A Physical Tree entry's level after the expansion: 1 for CALL, REF,
// RECUR, GOTO and LABEL entries, 0 for the rest.
inline int16_t physical_level(int16_t kind) {
  return kind == CALL || kind == REF || kind == RECUR || kind == GOTO || kind == LABEL ? 1 : 0;
}

// Gives every Physical Tree entry its physical_level.
void reset_physical_levels(TreeLists& lists);

}  // namespace analyser
