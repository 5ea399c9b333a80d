// The memory setting: sizes as VELMOR_MEMORY gives them. The budget they
// set, as a run of the program meets it, is in whole_run_test.cc.
#include "run/memory_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
