// The pools that hold the entries and names of both trees, appending and
// linking entries, removing earlier duplicate definitions within a file, and
// resetting the Physical Tree's levels after the expansion.
#include "trees.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace analyser {

namespace {

constexpr size_t FIRST_ENTRY_BLOCK = 1024;
constexpr size_t LARGEST_ENTRY_BLOCK = 1 << 16;
constexpr size_t NAME_BLOCK = 1 << 16;

}  // namespace

TreeEntry* pool_new_entry(EntryPool& pool) {
  if (pool.blocks.empty() || pool.used_in_block == pool.block_size) {
    size_t size = pool.block_size == 0 ? FIRST_ENTRY_BLOCK
                                       : std::min(pool.block_size * 2,
                                                  LARGEST_ENTRY_BLOCK);
    pool.blocks.push_back(std::make_unique<TreeEntry[]>(size));
    pool.block_size = size;
    pool.used_in_block = 0;
  }
  return &pool.blocks.back()[pool.used_in_block++];
}

const char* pool_copy_name(NamePool& pool, const char* name, size_t length) {
  if (pool.blocks.empty() || pool.used_in_block + length + 1 > pool.block_size) {
    pool.blocks.push_back(std::make_unique<char[]>(NAME_BLOCK));
    pool.block_size = NAME_BLOCK;
    pool.used_in_block = 0;
  }
  char* copy = &pool.blocks.back()[pool.used_in_block];
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  pool.used_in_block += length + 1;
  return copy;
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

void link_back(TreeEntry* head) {
  TreeEntry* before = nullptr;
  for (TreeEntry* e = head; e != nullptr; e = e->next) {
    e->prev = before;
    before = e;
  }
}

void remove_duplicate_definitions(TreeLists& lists) {
  // One walk per file run: the last definition of each name is found first,
  // then every earlier one of the same name is unlinked.
  TreeEntry* before_run = nullptr;
  TreeEntry* run = lists.physical_head;
  std::unordered_map<std::string_view, TreeEntry*> last_defn;
  while (run != nullptr) {
    int16_t file = run->file_index;
    last_defn.clear();
    TreeEntry* e = run;
    for (; e != nullptr && e->file_index == file; e = e->next)
      if (e->kind == DEFN) last_defn[e->name] = e;
    TreeEntry* after_run = e;
    TreeEntry* prev = before_run;
    for (e = run; e != after_run;) {
      TreeEntry* next = e->next;
      if (e->kind == DEFN && last_defn[e->name] != e) {
        if (prev == nullptr)
          lists.physical_head = next;
        else
          prev->next = next;
        if (lists.physical_tail == e) lists.physical_tail = prev;
      } else {
        prev = e;
      }
      e = next;
    }
    before_run = prev;
    run = after_run;
  }
  link_back(lists.physical_head);
}

void reset_physical_levels(TreeLists& lists) {
  for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    bool body = e->kind == CALL || e->kind == RECUR || e->kind == GOTO ||
                e->kind == LABEL;
    e->level = body ? 1 : 0;
  }
}

}  // namespace analyser
