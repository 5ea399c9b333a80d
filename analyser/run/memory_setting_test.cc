// The memory setting: sizes as VELMOR_MEMORY gives them. The budget they
// set, as a run of the program meets it, is in whole_run_test.cc.
#include "run/memory_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core_tally.h"

#include "run/command_line.h"
#include "test_support.h"

namespace {

TEST(MemorySetting, SizesTable) {
  const int64_t M = 1024 * 1024;
  struct {
    const char* text;
    bool accepted;
    int64_t bytes;
  } cases[] = {
      {"512M", true, 512 * M},
      {"2G", true, 2048 * M},
      {"2g", true, 2048 * M},
      {"65536K", true, 64 * M},
      {"16777216", true, 16 * M},
      {"16M", true, 16 * M},
      {"16777215", false, 0},  // below the least budget
      {"15M", false, 0},
      {"0", false, 0},
      {"", false, 0},
      {"M", false, 0},
      {"512MB", false, 0},
      {"1.5G", false, 0},
      {"-1G", false, 0},
      {" 512M", false, 0},
      {"512T", false, 0},
      {"99999999999999999999G", false, 0},
      {"4294967297G", false, 0},  // past 2^62 bytes
  };
  for (const auto& c : cases) {
    int64_t bytes = -1;
    EXPECT_EQ(analyser::parse_memory_size(c.text, bytes), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

// The default budget from the limit files under a root of the test's own:
// a quarter of the physical memory or of the lowest group limit, whichever
// is lower, and never below 256 MiB.
TEST(MemorySetting, DefaultBudgetTable) {
  const int64_t M = 1024 * 1024;
  const std::string NONE = "9223372036854771712\n";  // version 1's "no limit"
  struct {
    const char* what;
    std::string cgroup;                                      // proc/self/cgroup
    std::vector<std::pair<std::string, std::string>> files;  // under sys/fs/cgroup
    int64_t group_limit;
    int64_t budget;
  } cases[] = {
      {"no groups", "", {}, 0, 6 * 1024 * M},
      {"version 2, limit in the group",
       "0::/box/run\n",
       {{"box/run/memory.max", "2147483648\n"}, {"box/memory.max", "max\n"}},
       2048 * M,
       512 * M},
      {"version 2, a parent's lower limit",
       "0::/box/run\n",
       {{"box/run/memory.max", "max\n"}, {"box/memory.max", "1073741824\n"}},
       1024 * M,
       256 * M},
      {"version 2, the group as the mount's root",
       "0::/elsewhere\n",
       {{"memory.max", "4294967296\n"}},
       4096 * M,
       1024 * M},
      {"version 2, limit above the memory",
       "0::/\n",
       {{"memory.max", "99999999999999\n"}},
       99999999999999,
       6 * 1024 * M},
      {"version 1",
       "4:memory:/jobs/a\n3:cpuset:/\n0::/\n",
       {{"memory/jobs/a/memory.limit_in_bytes", NONE},
        {"memory/jobs/memory.limit_in_bytes", "3221225472\n"},
        {"memory/memory.limit_in_bytes", NONE}},
       3072 * M,
       768 * M},
      {"version 1, controllers together",
       "5:cpu,memory:/j\n",
       {{"memory/j/memory.limit_in_bytes", "536870912\n"}},
       512 * M,
       256 * M},
  };
  for (const auto& c : cases) {
    testing_support::ScratchDir dir;
    std::string root = dir.path + "/root";
    auto make = [](const std::string& path, const std::string& text) {
      std::string command = "mkdir -p '" + path.substr(0, path.rfind('/')) + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
      testing_support::write_file(path, text);
    };
    make(root + "/proc/meminfo", "MemTotal:       25165824 kB\nMemFree:  1 kB\n");
    make(root + "/proc/self/cgroup", c.cgroup);
    for (const auto& [path, text] : c.files) make(root + "/sys/fs/cgroup/" + path, text);
    analyser::MemoryLimits limits = analyser::read_memory_limits(root);
    EXPECT_EQ(limits.physical_bytes, 24 * 1024 * M) << c.what;
    EXPECT_EQ(limits.group_limit_bytes, c.group_limit) << c.what;
    EXPECT_EQ(analyser::default_memory_budget(limits), c.budget) << c.what;
  }
  // Nothing readable: the least budget.
  EXPECT_EQ(analyser::default_memory_budget(analyser::read_memory_limits("/nonexistent")),
            analyser::CORE_BUDGET_BYTES);
  EXPECT_EQ(analyser::default_memory_budget({1024 * M, 0}), 256 * M);
}

}  // namespace
