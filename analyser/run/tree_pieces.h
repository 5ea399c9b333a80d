// The Physical Tree cut into pieces where file runs begin, noted as the
// scan joins each file, so that the passes over the whole tree after the
// scan (the object-like macros, the duplicate definitions, the backward
// links) walk the pieces side by side; each piece holds whole file runs,
// so what a pass does within one is what it does on one processor.
#pragma once
#include <cstdint>
#include <vector>

#include "trees.h"

namespace analyser {

// The first entry of each file's run, as the files are joined, with its
// number of lines, by which the pieces are chosen.
struct FileRuns {
  struct Run {
    TreeEntry* first;
    int64_t lines;
  };
  std::vector<Run> runs;
};

// After a file is joined: `before` is the list's tail as it was before
// the file (none when the list was empty). A file that added nothing, or
// whose first entry carries the same file index as the entry before it
// (a run begun by another file), begins no run. Memory running out ends
// the program as out_of_memory does.
void note_file_run(FileRuns& runs, const TreeLists& lists, const TreeEntry* before, int32_t lines);

// The first entries of the pieces, the list's head first, in tree order:
// a few per processor the run may use, of about as many lines each; one
// piece (or none, for an empty list) on a single processor.
std::vector<TreeEntry*> piece_starts(const FileRuns& runs, const TreeLists& lists);

// remove_duplicate_definitions on the pieces side by side, the list then
// linked backwards and its tail set; returns the number of definitions it
// holds.
int remove_duplicates_in_pieces(TreeLists& lists, const std::vector<TreeEntry*>& starts);

}  // namespace analyser
