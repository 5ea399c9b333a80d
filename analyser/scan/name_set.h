// A set of names whose bytes live elsewhere (the trees' name pool, which
// keeps them as long as the scan of a file): open addressing over one
// array whose slots hold each name's pointer, length and hash, so that an
// insertion makes no node and a look-up compares bytes only where the
// length and the hash agree. The scanner keeps the functions a file
// defines in one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace analyser {

struct NameSet {
  struct Slot {
    const char* name = nullptr;  // none: the slot is free
    uint32_t length = 0;
    uint32_t hash = 0;
  };
  std::vector<Slot> slots;  // a power of two in number, at most half in use
  size_t count = 0;
};

// Adds `name` (kept by its pointer) unless the set holds it already. Stops
// the program (memory message) when the set cannot grow.
void add_name(NameSet& set, std::string_view name);

bool has_name(const NameSet& set, std::string_view name);

// Empties the set and gives its memory back.
void clear_names(NameSet& set);

}  // namespace analyser
