// A runaway expansion: with the recursion check turned off, a function that
// calls itself twice doubles the Logical Tree at every level. velmor must
// end with the memory stop, and its peak resident size must stay within
// the memory budget. (How long it takes is measured by scripts/bench.sh.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "core_tally.h"
#include "program_runs.h"

namespace {

TEST(MemoryStop, RunawayExpansionStopsWithinTheBudget) {
  faults::ScratchDir dir{faults::STAY_OUT};
  faults::write_file(dir.path + "/r.c",
                     "int main()\n{\n  grow();\n}\n"
                     "void grow()\n{\n  grow();\n  grow();\n}\n");
  // The least budget, as on a small machine: the default fits the machine
  // and on a large one the runaway would take gigabytes first.
  setenv("VELMOR_MEMORY", "256M", 1);
  faults::Run run = faults::run_velmor(dir.path, {"r.c", "/NORECUR"});
  unsetenv("VELMOR_MEMORY");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot allocate any more memory"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Recursion checking is off (/NORECUR)"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Recursion checking disabled"), std::string::npos);
  // No data file is written for a tree that never finished.
  EXPECT_FALSE(faults::file_exists(dir.path + "/r.dtp"));
  EXPECT_FALSE(faults::file_exists(dir.path + "/r.dtl"));
  RecordProperty("seconds", std::to_string(run.seconds));
  RecordProperty("peak_kilobytes", std::to_string(run.peak_kilobytes));
  // The sanitizers' own memory is not the program's.
  if (!faults::SANITIZED) {
    EXPECT_LE(run.peak_kilobytes * 1024, analyser::CORE_BUDGET_BYTES);
  }
}

}  // namespace
