// Change detection: whether the stored trees of the named sources can be
// reloaded.
#pragma once
#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "fatal.h"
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

// In `analyse`: true to analyse; false to reload from `found`. Looks under every
// source's name, in the set's order, for a pair of data files that this
// run can reload: two regular files, sound data files of this program with
// its list and switches, made from the sources as they are now. Whatever
// else stands under those names is passed over and left as it is: velmor
// deletes no file it did not write, and a stale pair of its own is simply
// replaced when the analysis writes its pair. Gives back the stop when a
// source cannot be opened.
[[nodiscard]] Status needs_analysis(const SourceSet& set, DataFileNames& found, bool& analyse);

// The time rule: `unchanged` when every source's modification and change times
// are older than both data files' stamps (the time the analysis that wrote
// them began). A source changed in the very tick of the stamp cannot be
// told from one changed after it, so an equal time is not older. A data
// file that is gone (another run replaced it) also gives false. Gives
// back the stop when a source cannot be opened.
// The sources are looked at side by side when they are many; `now`, when
// given, takes every source's facts once all are found unchanged.
[[nodiscard]] Status sources_unchanged(const SourceSet& set, const DataFileNames& files,
                                       bool& unchanged, std::vector<SourceFacts>* now = nullptr);

// After the viewer: both data files must still open; for one that does
// not, the stop with its open message, its name and the reason.
[[nodiscard]] Status check_data_files(const DataFileNames& files);

}  // namespace analyser
