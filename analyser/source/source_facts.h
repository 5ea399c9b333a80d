// What the file system says of each source beyond its name: its size, its
// modification time and its change time (ctime), which no copy, archive or
// touch can set back. The facts are taken as each source is opened for
// reading; the data files store a digest of them, so that a source edited
// and then dated back, or replaced while the analysis ran, or data files
// dated in the future, are not taken as up to date.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "source_set.h"

namespace analyser {

// The facts in a stat result.
SourceFacts facts_of(const struct stat& st);

// A digest of the facts, in file-index order; false when one of them is
// not known (then there is nothing to store or compare).
bool facts_digest(const std::vector<SourceFacts>& facts, uint32_t& digest);

}  // namespace analyser
