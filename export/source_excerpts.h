// The lines of the sources around the places the trees name, read when a
// page is exported, so the page can show a call in its context without the
// sources beside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "source_set.h"
#include "trees.h"

namespace exporter {

// Lines shown above and below a call's own line.
inline constexpr int EXCERPT_CONTEXT = 3;
// Bytes of one source line kept; a longer line is cut and ends in "...".
inline constexpr size_t EXCERPT_LINE_BYTES = 300;

// A run of consecutive lines of one file, the first being `first_line`.
struct ExcerptRun {
  int32_t first_line = 1;
  std::vector<std::string> lines;  // valid UTF-8, without line ends
};

// Per file (by file index), the runs of lines within EXCERPT_CONTEXT of a
// line that a Physical Tree entry of that file names, in line order. A
// source that cannot be read now (gone, not a regular file) has no runs.
std::vector<std::vector<ExcerptRun>> read_excerpts(const analyser::SourceSet& set,
                                                   const analyser::TreeLists& lists);

}  // namespace exporter
