// Reading the included files (/HEADERS) as the scanner meets their
// "#include" lines: a file included at file scope is scanned once as a
// source of its own, after the named ones; a file included inside a body
// or an initializer (a table kept in a ".def" file) is read in place at
// each such include, its entries belonging to the file, the function or
// the table that holds the include, at the include's line.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "fatal.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

struct ScanState;
struct ReferenceStore;
struct MacroAliases;

struct IncludeScan {
  const SourceSet* set = nullptr;
  // The file each include found, by the including file and the name as
  // written (see IncludeLink).
  std::unordered_map<std::string, int16_t> links;
  // A worker's scan looks the includes up in the run's own (`links` of
  // the IncludeScan it was made from) and only notes, in `queue`, the
  // files it meets at file scope, each once, for the run to join.
  const std::unordered_map<std::string, int16_t>* shared_links = nullptr;
  // The included files met at file scope, in the order met, each once.
  std::vector<uint8_t> wanted;
  std::vector<int16_t> queue;
  // The files being read in place now, outermost first.
  std::vector<int16_t> reading;
};

// Prepares the lookup of the includes that gather_included_files noted.
void begin_include_scan(IncludeScan& scan, const SourceSet& set);

// A worker's scan of named files that shares `run`'s lookup.
void begin_worker_include_scan(IncludeScan& scan, const IncludeScan& run);

// The files a worker's scan met at file scope (`met`, in order) join the
// run's queue, those already queued aside.
void join_include_queue(IncludeScan& run, const std::vector<int16_t>& met);

// At a directive line of file `file_index`: the file it includes, or -1.
int16_t included_file(const IncludeScan& scan, int16_t file_index, const char* line);

// After the scanner has taken the line that includes `file`: at file scope
// the file is queued to be scanned as a source of its own; inside braces
// it is read in place now, through the same state (a file already being
// read in place is not read again inside itself). A stop of the reader
// there is left in `state.stop`.
void follow_include(IncludeScan& scan, ScanState& state, int16_t file, TreeLists& lists,
                    int16_t file_index);

// Scans an included file as a source of its own, as scan_source_file does
// a named one, except that braces that do not balance in it are no stop
// (a header may open a block that its includer closes). An empty file
// gives nothing; the reader's stop is given back.
[[nodiscard]] Status scan_included_file(IncludeScan& scan, int16_t file_index, TreeLists& lists,
                                        int32_t& total_lines, int32_t& line_count,
                                        ReferenceStore* references, MacroAliases* aliases);

}  // namespace analyser
