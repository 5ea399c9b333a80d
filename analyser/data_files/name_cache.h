// One answer per distinct name text while a Logical Tree is read: the
// definition a node's name resolves to (or its one copy), found once
// instead of at every record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data_files/format.h"

namespace analyser::data_files {

// Its keys are the records' names in the mapped file, which stays mapped
// while the tree is read (a page let go of is read again from the file),
// so a slot is a few words however long its name.
struct NameCache {
  struct Slot {
    const char* key = nullptr;  // the name's bytes in the file (length 0: a free slot)
    size_t hash = 0;
    const char* name = nullptr;
    int16_t length = 0;
  };
  std::vector<Slot> slots;
  size_t used = 0;
};

// Doubles the table (an empty one gets its first slots); false when memory
// cannot be had.
bool grow(NameCache& cache);

// The slot of `rec`'s name: found (its `name` set), or free and claimed
// for it (its `name` null, to be set by the caller); null when memory for
// a larger table cannot be had.
NameCache::Slot* find_slot(NameCache& cache, const Record& rec);

}  // namespace analyser::data_files
