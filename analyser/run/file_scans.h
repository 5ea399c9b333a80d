// The named files of a /MANY program scanned ahead of their turns on every
// processor the run may use, each into entries of its own, then joined in
// the order of the command as the analysis comes to each: the Physical
// Tree, its references, the facts and the report are those of a scan on
// one processor.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "references/references.h"
#include "scan/included_files.h"
#include "scan/object_macros.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

// What a worker made of one file.
struct AheadScan {
  TreeEntry* head = nullptr;
  TreeEntry* tail = nullptr;
  int64_t counted = 0;  // its entries' bytes, for physical_tree_bytes
  int32_t lines = 0;
  int32_t unmatched_line = 0;  // what scan_source_file returned
  bool stopped = false;        // a stop was met: the file is scanned in its turn
  int shelf = 0;               // the worker's shelf that holds its facts
  std::unique_ptr<ReferenceStore> references;
  MacroAliases aliases;           // the object-like macros it keeps, in order
  std::vector<int16_t> included;  // with /HEADERS: the files it includes at file scope
};

struct AheadScans {
  std::vector<AheadScan> files;    // by file index; empty: nothing scanned ahead
  std::vector<TreeLists> shelves;  // each worker's pools and facts
  ReferenceMark reference_room;    // what the files' references hold together
  bool room_made = false;          // the joined store has room for them
};

// With /MANY (and no /HEADERS, whose files come as they are met) and more
// than one processor to use, scans the first `named` files of `set` side
// by side into `ahead`, with references when `refs`; else leaves it empty.
// A file whose scan meets a stop there (its reader's failure, or the
// budget spent by all workers together, which they take ahead in pieces)
// is only marked. The entries live in `lists`' pools from then on. Stops
// the program with the memory message when the pieces' records cannot be
// had.
// With /HEADERS the files read in place are read there too, through
// `includes` (the run's lookup), and those included at file scope noted.
void scan_ahead(const SourceSet& set, int16_t named, bool refs, TreeLists& lists, AheadScans& ahead,
                const IncludeScan* includes = nullptr);

// Joins file `i`'s entries to the end of the Physical Tree, its references
// to `references` and its macros to `aliases` (when given), its counted bytes to the CoreTally, its
// facts to the lists' and its lines to `total_lines`, as scanning it then
// would have; `line_count` is its lines and the return value what
// scan_source_file would have returned. False, with nothing joined, when
// the file was not scanned ahead or met a stop: the caller scans it.
// With `includes` the files it included at file scope join the queue.
bool join_ahead_scan(AheadScans& ahead, int16_t i, TreeLists& lists, ReferenceStore* references,
                     MacroAliases* aliases, int32_t& total_lines, int32_t& line_count,
                     int32_t& unmatched_line, IncludeScan* includes = nullptr);

}  // namespace analyser
