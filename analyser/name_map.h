// A map from names to small values in one array of slots (open addressing,
// a hash of the whole name kept beside it), for the passes over the whole
// Physical Tree that look up a name at every entry: a miss costs one or
// two probes of one array, with no node to follow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace analyser {

// A hash of a name's bytes, eight at a time.
inline uint64_t name_map_hash(std::string_view name) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size();
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  uint64_t w = 0;
  for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 29);
}

template <class Value>
struct NameMap {
  struct Slot {
    uint64_t hash = 0;
    const char* name = nullptr;  // null: a free slot
    uint32_t length = 0;
    Value value{};
  };
  std::vector<Slot> slots;
  size_t mask = 0;
  size_t count = 0;
};

// Room for `names` names without growing; throws std::bad_alloc as a
// vector does.
template <class Value>
void name_map_reserve(NameMap<Value>& map, size_t names) {
  size_t size = 16;
  while (size < 2 * names) size *= 2;
  if (size <= map.slots.size()) return;
  std::vector<typename NameMap<Value>::Slot> old;
  old.swap(map.slots);
  map.slots.assign(size, {});
  map.mask = size - 1;
  for (const auto& slot : old) {
    if (slot.name == nullptr) continue;
    size_t at = slot.hash & map.mask;
    while (map.slots[at].name != nullptr) at = (at + 1) & map.mask;
    map.slots[at] = slot;
  }
}

// The slot of `name`: its own, or the free one where it would go.
template <class Value>
typename NameMap<Value>::Slot& name_map_slot(NameMap<Value>& map, std::string_view name,
                                             uint64_t h) {
  for (size_t at = h & map.mask;; at = (at + 1) & map.mask) {
    auto& s = map.slots[at];
    if (s.name == nullptr ||
        (s.hash == h && s.length == name.size() && std::memcmp(s.name, name.data(), s.length) == 0))
      return s;
  }
}

// The value of `name`, which is added with `value` when it is not there
// (`added` says so): one probe, where an add and then a find take two.
// Throws std::bad_alloc when it must grow and cannot.
template <class Value>
Value& name_map_find_or_add(NameMap<Value>& map, std::string_view name, Value value, bool& added) {
  if (2 * (map.count + 1) > map.slots.size()) name_map_reserve(map, 2 * (map.count + 1));
  uint64_t h = name_map_hash(name);
  auto& s = name_map_slot(map, name, h);
  added = s.name == nullptr;
  if (added) {
    s = {h, name.data(), static_cast<uint32_t>(name.size()), value};
    ++map.count;
  }
  return s.value;
}

// Adds `name` (its text must outlive the map) with `value` unless it is
// there already; true when added. Throws std::bad_alloc when it must grow
// and cannot.
template <class Value>
bool name_map_add(NameMap<Value>& map, std::string_view name, Value value) {
  bool added = false;
  name_map_find_or_add(map, name, value, added);
  return added;
}

// The value of `name`, or null when it is not there.
template <class Value>
const Value* name_map_find(const NameMap<Value>& map, std::string_view name) {
  if (map.count == 0) return nullptr;
  auto& s = name_map_slot(const_cast<NameMap<Value>&>(map), name, name_map_hash(name));
  return s.name != nullptr ? &s.value : nullptr;
}

// The index in `slots` of `name`'s slot, or -1 when it is not there.
template <class Value>
int64_t name_map_index(const NameMap<Value>& map, std::string_view name) {
  if (map.count == 0) return -1;
  auto& s = name_map_slot(const_cast<NameMap<Value>&>(map), name, name_map_hash(name));
  return s.name != nullptr ? &s - map.slots.data() : -1;
}

}  // namespace analyser
