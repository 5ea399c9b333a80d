// What the file system says of each source beyond its date: its size and
// its change time (ctime), which no copy, archive or touch can set back.
// The data files store a digest of them, so that a source edited and then
// dated back, or data files dated in the future, are not taken as up to
// date.
#pragma once
#include <cstdint>

#include "source_set.h"

namespace analyser {

// A digest of every source's size and change time, in the set's order;
// false when a source cannot be looked at (then there is nothing to
// store or compare). Cannot fail otherwise.
bool source_facts_digest(const SourceSet& set, uint32_t& digest);

}  // namespace analyser
