// The name set: FNV-1a hashes, linear probing, doubled at half full.
#include "scan/name_set.h"

#include <cstring>
#include <new>

#include "core_tally.h"

namespace analyser {

namespace {

// A power of two, kept so by doubling, because slot_of wraps with a mask.
constexpr size_t FIRST_SLOTS = 64;

uint32_t hash_of(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// The slot that holds `name`, or the free one where it would go.
size_t slot_of(const std::vector<NameSet::Slot>& slots, std::string_view name, uint32_t hash) {
  const size_t mask = slots.size() - 1;
  // Ends only at a match or a free slot, so the array must be neither empty nor full.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const NameSet::Slot& slot = slots[at];
    if (slot.name == nullptr) return at;
    if (slot.hash == hash && slot.length == name.size() &&
        std::memcmp(slot.name, name.data(), name.size()) == 0)
      return at;
  }
}

void grow(NameSet& set) {
  std::vector<NameSet::Slot> larger;
  try {
    larger.resize(set.slots.empty() ? FIRST_SLOTS : set.slots.size() * 2);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  // The stored hashes are reused; only the wider mask changes where a name goes.
  for (const NameSet::Slot& slot : set.slots)
    if (slot.name != nullptr)
      larger[slot_of(larger, std::string_view(slot.name, slot.length), slot.hash)] = slot;
  set.slots.swap(larger);
}

}  // namespace

void add_name(NameSet& set, std::string_view name) {
  // Grows before the slot is sought, since growing replaces the array. At 64 slots the 33rd name
  // gives 66 > 64 and doubles them to 128.
  if ((set.count + 1) * 2 > set.slots.size()) grow(set);
  uint32_t hash = hash_of(name);
  NameSet::Slot& slot = set.slots[slot_of(set.slots, name, hash)];
  if (slot.name != nullptr) return;
  slot = {name.data(), static_cast<uint32_t>(name.size()), hash};
  ++set.count;
}

bool has_name(const NameSet& set, std::string_view name) {
  // A set without names may have no slots, which slot_of cannot search.
  if (set.count == 0) return false;
  return set.slots[slot_of(set.slots, name, hash_of(name))].name != nullptr;
}

void clear_names(NameSet& set) {
  // The swap frees the array, where clear() would keep its capacity.
  std::vector<NameSet::Slot>().swap(set.slots);
  set.count = 0;
}

}  // namespace analyser
