// Fuzz target: a source file's bytes, scanned as the one file of a program,
// then taken through the rest of the analysis: duplicate definitions, the
// index table, the Logical Tree (with the recursion check, under a small
// memory budget so that a large expansion ends with the memory stop), and
// the data files written and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core_tally.h"
#include "fuzz_support.h"
#include "index_table.h"
#include "logical_tree.h"
#include "scanner.h"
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
  analyser::add_source_name(set, "t.c");
  analyser::TreeLists lists;
  bool scanned = fuzzing::guarded([&] {
    int32_t total_lines = 0;
    int32_t line_count = 0;
    analyser::scan_source_file(path.c_str(), lists, 0, total_lines,
                               line_count);
  });
  if (!scanned) return 0;
  fuzzing::check_entries(lists.physical_head, 1);
  analyser::link_back(lists.physical_head);
  analyser::remove_duplicate_definitions(lists);
  fuzzing::check_entries(lists.physical_head, 1);
  analyser::IndexTable table;
  if (!analyser::build_index_table(lists, table)) return 0;
  bool expanded = fuzzing::guarded([&] {
    analyser::build_logical_tree(lists, set, true, table);
  });
  analyser::release_index_table(table);
  if (!expanded) return 0;
  analyser::reset_physical_levels(lists);
  analyser::fix_recur_levels(lists);
  analyser::link_back(lists.logical_head);
  fuzzing::check_entries(lists.logical_head, 1);
  fuzzing::check_round_trip(lists, set);
  return 0;
}
