// Fuzz target: a source file's bytes, analysed as the one file of a
// program as every run analyses (with the recursion check, under a small
// memory budget so that a large expansion ends with the memory stop), each
// tree checked once it is built, and the data files written and read back.
// Inputs of odd length are analysed with references followed (/REFS), so
// both ways see every kind of input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "run/analysis.h"
#include "core_tally.h"
#include "fuzz_support.h"
#include "source_set.h"
#include "tree_checks.h"
#include "trees.h"

namespace {

constexpr int64_t FUZZ_BUDGET_BYTES = 4 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzing::scratch_file("t.c", data, size);
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = FUZZ_BUDGET_BYTES;
  analyser::SourceSet set;
  analyser::add_source_name(set, path.c_str());  // a short name: /tmp/vfz-XXXXXX/t.c
  set.refs = size % 2 == 1;
  analyser::TreeLists lists;
  // The analysis in its two halves, so that the Physical Tree is checked
  // also where the expansion stops (most inputs define no main()).
  // The scanner's stops come back as a value; memory running out is still
  // a stop thrown back here.
  bool scanned = false;
  if (!fuzzing::guarded([&] { scanned = analyser::scan_sources(set, lists, nullptr).ok(); }))
    return 0;
  if (!scanned) return 0;
  fuzzing::check_entries(lists.physical_head, 1);
  if (!fuzzing::guarded([&] { analyser::expand_trees(set, lists, nullptr); })) return 0;
  fuzzing::check_entries(lists.logical_head, 1);
  fuzzing::check_round_trip(lists, set);
  return 0;
}
