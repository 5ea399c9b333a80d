// Building the Physical Tree from a checked compact file (compact.h).
#pragma once
#include <vector>

#include "data_files/format.h"
#include "data_files/mapped_file.h"
#include "fatal.h"
#include "trees.h"

namespace analyser::data_files {

// Builds the tree of `facts` (checked, compact, its file still mapped)
// after the Physical Tree's tail, and counts it; with `noted`, each run's
// definitions go into its vector there, whose room was made beforehand for
// as many as the check counted. Gives back the stop with `read_failed`
// when the file is not as checked, or the memory stop.
[[nodiscard]] Status build_compact_tree(const StoredFacts& facts, TreeLists& lists,
                                        std::vector<TreeEntry*>* noted, const char* read_failed);

}  // namespace analyser::data_files
