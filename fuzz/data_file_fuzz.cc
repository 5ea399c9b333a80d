// Fuzz target: a data file's bytes. The damage check decides first; a file
// it passes must then load as a physical data file and, through the index
// table of that tree, as a logical one when it passes that kind's check as
// well (a file without this writer's tag passes both), without a fatal
// stop, and what was loaded must survive being written and loaded again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "fuzz_support.h"
#include "trees/index_table.h"
#include "source_set.h"
#include "tree_checks.h"
#include "trees.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzing::scratch_file("in.dtp", data, size);
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = fuzzing::UNLIMITED_BUDGET;
  analyser::StoredFacts facts, as_logical;
  if (!analyser::data_file_is_sound(path.c_str(), analyser::WhichTree::PHYSICAL, facts)) return 0;
  bool logical_too =
      analyser::data_file_is_sound(path.c_str(), analyser::WhichTree::LOGICAL, as_logical);
  if (facts.tagged == logical_too) {
    std::fputs("a file's own kind and the other were told apart wrongly\n", stderr);
    std::abort();
  }
  analyser::TreeLists lists;
  analyser::SourceSet set;
  // Written again as the run that wrote it would: wide name slots stay so.
  set.many = facts.many;
  bool loaded = analyser::read_physical_data_file(path.c_str(), lists, set, &facts).ok();
  if (loaded) {
    analyser::IndexTable table;
    if (!analyser::build_index_table(lists, table)) std::abort();
    if (logical_too)
      loaded = analyser::read_logical_data_file(path.c_str(), lists, set, table, &as_logical).ok();
    analyser::release_index_table(table);
  }
  if (!loaded) {
    std::fputs("a data file judged sound did not load\n", stderr);
    std::abort();
  }
  analyser::link_back(lists.physical_head);
  analyser::link_back(lists.logical_head);
  fuzzing::check_entries(lists.physical_head, set.count);
  fuzzing::check_entries(lists.logical_head, set.count);
  fuzzing::check_round_trip(lists, set);
  return 0;
}
