// The physical tree index table: the Physical Tree's definitions sorted by
// name, built and released by whoever needs lookups, searched by halves.
#include "index_table.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace analyser {

namespace {

// Byte order over at most 32 bytes; a name ends at its zero byte or at 32.
int compare_names(const char* a, const char* b) {
  return std::strncmp(a, b, MAX_NAME);
}

}  // namespace

bool build_index_table(const TreeLists& lists, IndexTable& table) {
  try {
    table.entries.clear();
    for (TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
      if (e->kind != DEFN) continue;
      IndexEntry& ie = table.entries.emplace_back();
      std::memset(ie.name, 0, sizeof ie.name);
      std::memcpy(ie.name, e->name, strnlen(e->name, sizeof ie.name));
      ie.definition = e;
    }
  } catch (const std::bad_alloc&) {
    table.entries.clear();
    table.count = 0;
    return false;
  }
  sort_index_table(table);
  return true;
}

namespace {

// Names are zero-padded to the same width, so comparing all their bytes
// orders them as comparing up to the zero byte does.
bool name_before(const IndexEntry& a, const IndexEntry& b) {
  return std::memcmp(a.name, b.name, MAX_NAME) < 0;
}

}  // namespace

void sort_index_table(IndexTable& table) {
  std::stable_sort(table.entries.begin(), table.entries.end(), name_before);
  table.count = static_cast<int32_t>(table.entries.size());
}

void sort_index_part(std::vector<IndexEntry>& part) {
  std::sort(part.begin(), part.end(), [](const IndexEntry& a, const IndexEntry& b) {
    int order = std::memcmp(a.name, b.name, MAX_NAME);
    return order != 0 ? order < 0 : a.definition < b.definition;
  });
}

bool merge_index_tables(std::vector<IndexEntry>* parts, int count, IndexTable& table) {
  // Neighbours merged pairwise, the earlier part first on equal names, so
  // same-named definitions keep their order; a handful of rounds.
  try {
    for (int step = 1; step < count; step *= 2)
      for (int i = 0; i + step < count; i += 2 * step) {
        std::vector<IndexEntry> joined(parts[i].size() + parts[i + step].size());
        std::merge(parts[i].begin(), parts[i].end(), parts[i + step].begin(),
                   parts[i + step].end(), joined.begin(), name_before);
        parts[i].swap(joined);
        std::vector<IndexEntry>().swap(parts[i + step]);
      }
  } catch (const std::bad_alloc&) {
    return false;
  }
  table.entries.clear();
  if (count > 0) table.entries.swap(parts[0]);
  table.count = static_cast<int32_t>(table.entries.size());
  return true;
}

TreeEntry* find_definition(const char* name, const IndexTable& table) {
  // Leftmost match, so the first of several same-named definitions wins.
  int32_t low = 0;
  int32_t high = table.count;
  while (low < high) {
    int32_t mid = low + (high - low) / 2;
    if (compare_names(table.entries[static_cast<size_t>(mid)].name, name) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  if (low < table.count &&
      compare_names(table.entries[static_cast<size_t>(low)].name, name) == 0)
    return table.entries[static_cast<size_t>(low)].definition;
  return nullptr;
}

void release_index_table(IndexTable& table) {
  std::vector<IndexEntry>().swap(table.entries);
  table.count = 0;
}

}  // namespace analyser
