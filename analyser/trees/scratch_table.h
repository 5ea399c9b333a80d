// The expansion's tables: plain values in memory of their own that grows
// as they fill.
#pragma once
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "core_tally.h"
#include "trees.h"

namespace analyser {

// A table that grows as it is filled, in scratch memory of its own (made
// fresh for every run, tables in ordinary memory would cost a page fault
// per few hundred entries). The items are plain values.
template <typename T>
struct Table {
  PoolBlock memory;
  T* items = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  T& operator[](size_t i) { return items[i]; }
  const T& operator[](size_t i) const { return items[i]; }
  size_t size() const { return count; }
  T* data() { return items; }
  const T* data() const { return items; }
  T& back() { return items[count - 1]; }
  T* begin() { return items; }
  T* end() { return items + count; }
};

// Makes room for `capacity` items in `table`, keeping those it holds.
template <typename T>
void reserve_table(Table<T>& table, size_t capacity) {
  PoolBlock memory = take_scratch(capacity * sizeof(T));
  if (memory == nullptr) out_of_memory();
  T* items = static_cast<T*>(memory.get());
  if (table.count != 0)
    std::memcpy(static_cast<void*>(items), table.items, table.count * sizeof(T));
  table.memory = std::move(memory);
  table.items = items;
  table.capacity = capacity;
}

template <typename T>
void push_item(Table<T>& table, const T& item) {
  if (table.count == table.capacity) reserve_table(table, 2 * table.capacity + 1024);
  new (&table.items[table.count++]) T(item);
}

}  // namespace analyser
