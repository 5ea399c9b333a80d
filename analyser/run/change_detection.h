// Change detection: whether the stored trees of the named sources can be
// reloaded, deleting data files that can no longer be used.
#pragma once
#include <ctime>
#include <string>

#include "data_files/data_files.h"
#include "source_set.h"

namespace analyser {

struct DataFileNames {
  std::string physical;
  std::string logical;
  // What the check of each file found, the file kept mapped for the
  // reload; empty until a pair is found sound.
  StoredFacts physical_facts;
  StoredFacts logical_facts;
};

// A file's last modification time, at full precision.
struct Stamp {
  std::time_t seconds = 0;
  long nanoseconds = 0;
};

bool operator<(const Stamp& a, const Stamp& b);

// True to analyse; false to reload from `found`. Deletes on the way every
// data file that cannot be used: a lone half of a pair, a pair older than
// a source, a damaged pair. Stops the program when a source or a data file
// cannot be opened (get_time_date, same_source_list).
bool needs_analysis(const SourceSet& set, DataFileNames& found);

// The first source whose two data files both exist; lone halves are
// deleted on the way. False when there is none.
bool find_data_files(const SourceSet& set, DataFileNames& found);

// The stamp of a file; a file that cannot be opened is fatal.
Stamp get_time_date(const char* file_name);

// The same, except that a file that is not there (when `may_be_gone`)
// gives false instead of the fatal stop.
bool stamp_unless_gone(const char* file_name, Stamp& stamp, bool may_be_gone = true);

// True when every source is older than both data files; otherwise both
// data files are deleted. A data file that is gone (another run deleted
// it) also gives false.
bool sources_unchanged(const SourceSet& set, const DataFileNames& files);

// True when the stored list names the same files in the same order. Stops the
// program when the file does not open or its list cannot be read.
bool same_source_list(const SourceSet& set, const char* physical_file);

// After the viewer: both data files must still open; one that does not
// stops the program with its open message, its name and the reason.
void check_data_files(const DataFileNames& files);

}  // namespace analyser
