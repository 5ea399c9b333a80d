// The physical tree index table: the Physical Tree's definitions sorted by
// name, built and released by whoever needs lookups, found through a hash
// of each name's first entry; and the same definitions hashed by name, for
// the reload's many lookups.
#include "trees/index_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "trees/call_rule.h"

namespace analyser {

namespace {

// Byte order; a name ends at its zero byte.
int compare_names(const char* a, const char* b) { return std::strcmp(a, b); }

// A name's first eight bytes as one number in byte order (zeros past its
// end), so that most comparisons of the sort read no name text.
uint64_t name_prefix(const char* name) {
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0) return key << (8 * (8 - i));
    key = (key << 8) | c;
  }
  return key;
}

// Sorts by name in byte order, same names kept in tree order (as a stable
// sort by strcmp); false when memory for the keys cannot be had.
bool sort_by_name(std::vector<IndexEntry>& entries) {
  struct Keyed {
    uint64_t prefix;
    uint32_t place;  // in tree order
  };
  std::vector<Keyed> keyed;
  std::vector<IndexEntry> sorted;
  try {
    keyed.resize(entries.size());
    sorted.resize(entries.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    keyed[i] = {name_prefix(entries[i].name), static_cast<uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end(), [&entries](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // The same first eight bytes: a name shorter than that is whole in them.
    if ((a.prefix & 0xff) != 0) {
      int order = std::strcmp(entries[a.place].name + 8, entries[b.place].name + 8);
      if (order != 0) return order < 0;
    }
    return a.place < b.place;
  });
  for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = entries[keyed[i].place];
  entries.swap(sorted);
  return true;
}

}  // namespace

bool build_index_table(const TreeLists& lists, IndexTable& table) {
  try {
    table.entries.clear();
    for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
      if (e->kind != DEFN) continue;
      IndexEntry& ie = table.entries.emplace_back();
      ie.name = e->name;
      ie.definition = e;
    }
  } catch (const std::bad_alloc&) {
    table.entries.clear();
    table.count = 0;
    return false;
  }
  if (!sort_by_name(table.entries)) {
    release_index_table(table);
    return false;
  }
  table.count = static_cast<int32_t>(table.entries.size());
  size_t size = 16;
  while (size < 2 * table.entries.size()) size *= 2;
  try {
    table.first_by_name.assign(size, -1);
  } catch (const std::bad_alloc&) {
    release_index_table(table);
    return false;
  }
  table.mask = size - 1;
  for (int32_t i = 0; i < table.count; ++i) {
    const char* name = table.entries[static_cast<size_t>(i)].name;
    if (i > 0 && compare_names(table.entries[static_cast<size_t>(i) - 1].name, name) == 0)
      continue;  // not the first of its name
    size_t at = name_hash(name, std::strlen(name)) & table.mask;
    while (table.first_by_name[at] >= 0) at = (at + 1) & table.mask;
    table.first_by_name[at] = i;
  }
  return true;
}

namespace {

// The index of the first entry named `name` (in tree order), or count.
int32_t first_named(const char* name, const IndexTable& table) {
  if (!table.first_by_name.empty()) {
    size_t length = std::strlen(name);
    for (size_t at = name_hash(name, length) & table.mask;; at = (at + 1) & table.mask) {
      int32_t i = table.first_by_name[at];
      if (i < 0) return table.count;
      if (compare_names(table.entries[static_cast<size_t>(i)].name, name) == 0) return i;
    }
  }
  int32_t low = 0;
  int32_t high = table.count;
  while (low < high) {
    int32_t mid = low + (high - low) / 2;
    if (compare_names(table.entries[static_cast<size_t>(mid)].name, name) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  if (low < table.count && compare_names(table.entries[static_cast<size_t>(low)].name, name) == 0)
    return low;
  return table.count;
}

}  // namespace

TreeEntry* find_definition(const char* name, const IndexTable& table) {
  // Leftmost match, so the first of several same-named definitions wins.
  int32_t at = first_named(name, table);
  return at < table.count ? table.entries[static_cast<size_t>(at)].definition : nullptr;
}

TreeEntry* resolve_call(const char* name, int16_t file_index, const IndexTable& table) {
  int32_t first = first_named(name, table);
  if (first == table.count) return nullptr;
  // Same names lie together, in tree order.
  auto entry = [&](int32_t at) { return table.entries[static_cast<size_t>(at)]; };
  int32_t at = definition_for_call(
      first, table.count, file_index, [&](int32_t d) { return entry(d).definition->file_index; },
      [&](int32_t d) {
        return d + 1 < table.count && compare_names(entry(d + 1).name, name) == 0 ? d + 1
                                                                                  : table.count;
      });
  return entry(at).definition;
}

void release_index_table(IndexTable& table) {
  std::vector<IndexEntry>().swap(table.entries);
  std::vector<int32_t>().swap(table.first_by_name);
  table.count = 0;
  table.mask = 0;
}

bool start_definition_hash(DefinitionHash& hash, size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  try {
    hash.slots.assign(size, DefinitionHash::Slot{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  hash.mask = size - 1;
  return true;
}

void add_definition(DefinitionHash& hash, TreeEntry* definition) {
  size_t length = strnlen(definition->name, MAX_NAME);
  uint64_t h = name_hash(definition->name, length);
  for (size_t at = h & hash.mask;; at = (at + 1) & hash.mask) {
    DefinitionHash::Slot& slot = hash.slots[at];
    if (slot.definition == nullptr) {
      slot = {h, definition};
      return;
    }
    if (slot.hash == h && compare_names(slot.definition->name, definition->name) == 0) return;
  }
}

bool hash_index_table(const IndexTable& table, DefinitionHash& hash) {
  if (!start_definition_hash(hash, static_cast<size_t>(table.count))) return false;
  // Same names lie together in the table, the first in tree order first.
  for (int32_t i = 0; i < table.count; ++i)
    add_definition(hash, table.entries[static_cast<size_t>(i)].definition);
  return true;
}

TreeEntry* find_hashed_definition(const DefinitionHash& hash, const char* name, size_t length) {
  if (hash.slots.empty()) return nullptr;
  uint64_t h = name_hash(name, length);
  for (size_t at = h & hash.mask;; at = (at + 1) & hash.mask) {
    const DefinitionHash::Slot& slot = hash.slots[at];
    if (slot.definition == nullptr) return nullptr;
    const char* defined = slot.definition->name;
    // strncmp stops at the end of a shorter stored name.
    if (slot.hash == h && std::strncmp(defined, name, length) == 0 && defined[length] == '\0')
      return slot.definition;
  }
}

}  // namespace analyser
