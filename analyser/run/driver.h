// The analyser's driver: banner, sources, the analysis or the reload, and
// the hand-over to the viewer.
#pragma once
#include <cstdio>
#include <string>

#include "run/change_detection.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

// The files one run works with, besides the sources.
struct RunFiles {
  std::string main_source;  // the source file that holds main()
  DataFileNames data;
  std::string physical_listing;
  std::string logical_listing;
};

// Everything before the viewer: the report on `report` (standard output
// for a run that views, standard error for an export), and the trees
// analysed (data files written) or reloaded (the Physical Tree then left
// for complete_trees). Returns true when the
// sources were analysed. Every failure on the way stops the program through
// report_and_exit: the command line, change detection, the scanner, the
// index table, the expansion, the data files, and a reload without main().
// After a reload, a fatal stop deletes the data files until keep_on_fatal
// is called: the program's main() calls it once the trees are in use.
bool prepare_trees(int argc, char** argv, SourceSet& set, TreeLists& lists, RunFiles& files,
                   std::FILE* report);

// After a reload only the Logical Tree is built (lists.physical_later):
// this builds the Physical Tree from the physical data file, whose records
// and checksum it checks first, when the run first needs it (the viewer,
// once its first screen is up; an export at once). Nothing to do after an
// analysis or once built. Gives back the stop of a damaged file, of memory
// short of the tree (the files stay), or of a tree without the root; the
// caller ends the run with it, which deletes the data files as any other
// stop of a reload does.
[[nodiscard]] Status complete_trees(TreeLists& lists, const SourceSet& set, RunFiles& files);

// Written on standard error when there is no terminal to view on.
inline constexpr const char* NO_TERMINAL_MESSAGE =
    "\n  The viewer needs a terminal: standard input and output are not one.\n";

}  // namespace analyser
