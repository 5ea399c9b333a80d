// Checks the fuzz targets make on the trees they get: every entry is one
// the analyser can make, and the data files give back what was written.
#pragma once
#include <cstdint>

#include "source_set.h"
#include "trees.h"

namespace fuzzing {

// A memory budget that the fuzzer's own resident size (sanitizers and all)
// never reaches, for loads that must not stop.
inline constexpr int64_t UNLIMITED_BUDGET = INT64_MAX / 4;

// Aborts unless every entry from `head` has a known kind, a name of 1 to
// MAX_NAME characters and a file index within `file_count`.
void check_entries(const analyser::TreeEntry* head, int file_count);

// Writes both trees to data files in the scratch directory, reads them
// back as a reload does, and aborts unless the reloaded trees are the same
// entry for entry. The Physical Tree must hold at least one entry.
void check_round_trip(const analyser::TreeLists& lists, const analyser::SourceSet& set);

}  // namespace fuzzing
