// The pools that hold the entries and names of both trees, appending and
// linking entries, removing earlier duplicate definitions within a file, and
// resetting the Physical Tree's levels after the expansion.
#include "trees.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core_tally.h"

namespace analyser {

namespace {

constexpr size_t HUGE_PAGE = 2 << 20;
constexpr size_t FIRST_ENTRY_BLOCK = 1024;
// The largest block fills two huge pages exactly: a block that ended part
// way into one would leave the rest of it resident and unused.
constexpr size_t LARGEST_ENTRY_BLOCK = 2 * HUGE_PAGE / sizeof(TreeEntry);
constexpr size_t NAME_BLOCK = 1 << 16;

// Raw memory for a block; blocks of `huge_from` bytes and more are asked
// to sit on huge pages, which makes filling millions of entries much
// cheaper.
void* block_memory(size_t bytes, size_t huge_from = HUGE_PAGE) {
  if (bytes < huge_from) return std::malloc(bytes);
  size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  void* p = std::aligned_alloc(HUGE_PAGE, rounded);
  if (p != nullptr) ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

bool add_entry_block(EntryPool& pool, size_t count, size_t huge_from = HUGE_PAGE) {
  size_t bytes = count * sizeof(TreeEntry);
  void* memory = block_memory(bytes, huge_from);
  if (memory == nullptr) return false;
  try {
    pool.blocks.emplace_back(memory);
  } catch (const std::bad_alloc&) {
    std::free(memory);
    return false;
  }
  pool.next_free = static_cast<TreeEntry*>(memory);
  pool.block_end = pool.next_free + count;
  return true;
}

}  // namespace

bool pool_grow(EntryPool& pool) {
  size_t size = pool.block_size == 0 ? FIRST_ENTRY_BLOCK
                                     : std::min(pool.block_size * 2, LARGEST_ENTRY_BLOCK);
  if (!add_entry_block(pool, size)) return false;
  pool.block_size = size;
  return true;
}

bool pool_reserve(EntryPool& pool, size_t count) {
  if (static_cast<size_t>(pool.block_end - pool.next_free) >= count) return true;
  return add_entry_block(pool, count);
}

bool pool_start_large(EntryPool& pool, size_t count) {
  if (count * sizeof(TreeEntry) < HUGE_PAGE / 8) return true;
  size_t bytes = std::max(count * sizeof(TreeEntry), HUGE_PAGE);
  size_t whole = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE / sizeof(TreeEntry);
  // The whole pages hold a few bytes more than the entries fill.
  if (!add_entry_block(pool, whole, HUGE_PAGE / 2)) return false;
  pool.block_size = LARGEST_ENTRY_BLOCK;
  return true;
}

PoolBlock take_scratch(size_t bytes) { return PoolBlock(block_memory(bytes, HUGE_PAGE)); }

char* pool_take_name_space(NamePool& pool, size_t bytes) {
  if (static_cast<size_t>(pool.block_end - pool.next_free) < bytes) {
    size_t size = std::max(NAME_BLOCK, bytes);
    void* memory = std::malloc(size);
    if (memory == nullptr) return nullptr;
    try {
      pool.blocks.emplace_back(memory);
    } catch (const std::bad_alloc&) {
      std::free(memory);
      return nullptr;
    }
    pool.next_free = static_cast<char*>(memory);
    pool.block_end = pool.next_free + size;
  }
  char* room = pool.next_free;
  pool.next_free += bytes;
  return room;
}

const char* pool_copy_name(NamePool& pool, const char* name, size_t length) {
  char* copy = pool_take_name_space(pool, length + 1);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  return copy;
}

TreeEntry* counted_entry(EntryPool& pool, int64_t& counter, int32_t bytes) {
  if (!core_allows(bytes)) out_of_memory();
  TreeEntry* e = pool_new_entry(pool);
  if (e == nullptr) out_of_memory();
  counter += bytes;
  return e;
}

TreeEntry* counted_physical_entry(TreeLists& lists, int32_t bytes) {
  SharedTaking* taking = lists.shared;
  if (taking == nullptr)
    return counted_entry(lists.physical_pool, core().physical_tree_bytes, bytes);
  if (taking->unused < bytes) {
    // What is taken ahead and not used may stop a worker short of the
    // budget; the file is then scanned again in its turn, counted exactly.
    int64_t more = std::max<int64_t>(bytes, SHARED_TAKING_BYTES);
    if (!core_take_shared(more)) out_of_memory();
    taking->unused += more;
  }
  TreeEntry* e = pool_new_entry(lists.physical_pool);
  if (e == nullptr) out_of_memory();
  taking->unused -= bytes;
  taking->counted += bytes;
  return e;
}

namespace {

void move_blocks(std::vector<PoolBlock>& into, std::vector<PoolBlock>& from) {
  try {
    into.reserve(into.size() + from.size());
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  for (PoolBlock& block : from) into.push_back(std::move(block));
  from.clear();
}

}  // namespace

void adopt_pools(TreeLists& into, TreeLists& from) {
  move_blocks(into.physical_pool.blocks, from.physical_pool.blocks);
  move_blocks(into.logical_pool.blocks, from.logical_pool.blocks);
  move_blocks(into.names.blocks, from.names.blocks);
  from.physical_pool = EntryPool{};
  from.logical_pool = EntryPool{};
  from.names = NamePool{};
}

void append_entry(TreeLists& lists, TreeEntry* entry) {
  entry->next = nullptr;
  if (lists.physical_tail == nullptr) {
    lists.physical_head = entry;
  } else {
    lists.physical_tail->next = entry;
  }
  lists.physical_tail = entry;
}

void insert_entry_after(TreeLists& lists, TreeEntry* after, TreeEntry* entry) {
  if (after == nullptr) {
    entry->next = lists.physical_head;
    lists.physical_head = entry;
  } else {
    entry->next = after->next;
    after->next = entry;
  }
  if (entry->next == nullptr) lists.physical_tail = entry;
}

void append_node(TreeLists& lists, TreeEntry* node) {
  node->next = nullptr;
  if (lists.logical_tail == nullptr)
    lists.logical_head = node;
  else
    lists.logical_tail->next = node;
  lists.logical_tail = node;
}

const TreeEntry* find_root(const TreeEntry* physical_head, const SourceSet& set) {
  const char* name = root_name(set);
  for (const TreeEntry* e = physical_head; e != nullptr; e = e->next)
    if (e->kind == DEFN && std::strcmp(e->name, name) == 0 &&
        (set.root_file.empty() || (e->file_index >= 0 && e->file_index < set.count &&
                                   set.root_file == set.names[static_cast<size_t>(e->file_index)])))
      return e;
  return nullptr;
}

void link_back(TreeEntry* head) {
  TreeEntry* before = nullptr;
  for (TreeEntry* e = head; e != nullptr; e = e->next) {
    e->prev = before;
    before = e;
  }
}

TreeEntry* remove_duplicates_between(TreeEntry* from, TreeEntry* until) {
  // One walk per file run, cutting it into pieces: what comes before its
  // first definition, then each definition with the entries up to the
  // next. A definition whose name the file defined before (its #if
  // branches) goes; its entries join the first one's piece, after those
  // it has. The pieces are then linked again in order.
  struct Piece {
    TreeEntry* head;  // the definition, or the first entry before any
    TreeEntry* tail;
    bool dropped;
  };
  std::vector<Piece> pieces;
  std::unordered_map<std::string_view, size_t> first_defn;
  TreeEntry* linked_tail = nullptr;  // the last entry linked so far
  TreeEntry* run = from;
  while (run != until) {
    int16_t file = run->file_index;
    pieces.clear();
    first_defn.clear();
    TreeEntry* e = run;
    for (; e != until && e->file_index == file; e = e->next) {
      if (e->kind == DEFN || pieces.empty()) {
        bool dropped = false;
        if (e->kind == DEFN) dropped = !first_defn.try_emplace(e->name, pieces.size()).second;
        pieces.push_back(Piece{e, e, dropped});
      } else {
        pieces.back().tail = e;
      }
    }
    TreeEntry* after_run = e;
    for (Piece& piece : pieces) {
      if (!piece.dropped) continue;
      Piece& first = pieces[first_defn[piece.head->name]];
      if (piece.head == piece.tail) continue;  // nothing to move
      first.tail->next = piece.head->next;
      first.tail = piece.tail;
    }
    // A run's first piece is never dropped: the span still begins at `from`.
    for (Piece& piece : pieces) {
      if (piece.dropped) continue;
      if (linked_tail != nullptr) linked_tail->next = piece.head;
      linked_tail = piece.tail;
    }
    linked_tail->next = until;
    run = after_run;
  }
  return linked_tail;
}

void remove_duplicate_definitions(TreeLists& lists) {
  lists.physical_tail = remove_duplicates_between(lists.physical_head, nullptr);
  link_back(lists.physical_head);
}

void reset_physical_levels(TreeLists& lists) {
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    e->level = physical_level(e->kind);
}

}  // namespace analyser
