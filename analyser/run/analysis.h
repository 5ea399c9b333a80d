// The analysis of a program's sources, the one way every caller runs it:
// the program itself, the tests, the fuzz targets and the benchmarks. Its
// report lines go to the stream the caller names (none when it names
// none), so that no caller has to move standard output out of the way.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "fatal.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

// The first half: every source of `set` scanned into the Physical Tree
// with a report line per file and the totals, the tree linked backwards,
// duplicate definitions removed, and its definitions counted on the
// report. (No index table is made: the expansion has tables of its own,
// and the viewer makes one where it needs it.) Every stop of the scanner
// (its reader's, unmatched braces) is given back, the scan ending at the
// first; but with /MANY a file whose braces do not balance is a
// warning on the report (kept in `warnings` too, when given) and the scan
// goes on. Memory and the memory budget running out still stop the
// program there.
[[nodiscard]] Status scan_sources(const SourceSet& set, TreeLists& lists, std::FILE* report,
                                  std::vector<std::string>* warnings = nullptr);

// The second half: the Logical Tree expanded from main() (with the
// recursion check unless the set turns it off), and both trees' levels
// and links as the viewer and the data files take them. Returns the source that holds main(). Stops
// the program as build_logical_tree does.
std::string expand_trees(const SourceSet& set, TreeLists& lists, std::FILE* report);

// Both halves: the whole analysis; `main_source` is the source that holds
// main(). The first half's stop is given back; the second's still ends the
// program.
[[nodiscard]] Status analyse_sources(const SourceSet& set, TreeLists& lists, std::FILE* report,
                                     std::string& main_source,
                                     std::vector<std::string>* warnings = nullptr);

}  // namespace analyser
