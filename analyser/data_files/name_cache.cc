// The name cache of the Logical Tree's reader: open addressing by the
// names' hash, doubled when half full.
#include "data_files/name_cache.h"

#include <cstring>
#include <new>

#include "trees/index_table.h"

namespace analyser::data_files {

// Looks names up by linear probing, adding those not yet held; a length of 0 marks a free slot,
// which read_record's refusal of empty names allows. Growing moves the slots, so a pointer from
// find_slot holds only until a later call grows the table.
bool grow(NameCache& cache) {
  std::vector<NameCache::Slot> old;
  old.swap(cache.slots);
  try {
    cache.slots.resize(old.empty() ? 256 : old.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t mask = cache.slots.size() - 1;
  for (const auto& s : old) {
    if (s.length == 0) continue;
    // The old names are distinct, so the stored hash places them without comparing any.
    size_t i = s.hash & mask;
    while (cache.slots[i].length != 0) i = (i + 1) & mask;
    cache.slots[i] = s;
  }
  return true;
}

NameCache::Slot* find_slot(NameCache& cache, const Record& rec) {
  // Room is made before probing, so a free slot ends the loop: with 128 of 256 used, 129 * 2 > 256
  // doubles them.
  if ((cache.used + 1) * 2 > cache.slots.size() && !grow(cache)) return nullptr;
  size_t length = static_cast<size_t>(rec.length);
  size_t mask = cache.slots.size() - 1;
  size_t hash = name_hash(rec.name, length);
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    NameCache::Slot& s = cache.slots[i];
    if (s.length == 0) break;
    if (s.hash == hash && s.length == rec.length && std::memcmp(s.key, rec.name, length) == 0)
      return &s;
  }
  NameCache::Slot& s = cache.slots[i];
  // Only the pointer is kept, so the record's bytes must outlive the cache's use.
  s.key = rec.name;
  s.hash = hash;
  s.length = rec.length;
  // Null marks a newly added name.
  s.name = nullptr;
  ++cache.used;
  return &s;
}

}  // namespace analyser::data_files
