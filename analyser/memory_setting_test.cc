// The memory setting: sizes as VELMOR_MEMORY gives them, and the budget
// they set as a run of the program meets it.
#include "memory_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "command_line.h"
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

// A tree that doubles at every level, 2^20 nodes in full: more than a
// budget of 16M holds (the default of 256M would), well within 1G. (A
// sanitized build may stop at 16M before the expansion, without the hint.)
TEST(MemorySetting, TheBudgetOfARun) {
  testing_support::ScratchDir dir;
  std::string text = "int main()\n{\n  f0();\n}\n";
  for (int i = 0; i < 19; ++i)
    text += "f" + std::to_string(i) + "()\n{\n  f" + std::to_string(i + 1) + "();\n  f" +
            std::to_string(i + 1) + "();\n}\n";
  testing_support::write_file("d.c", text);
  struct {
    const char* value;
    int status;
    std::string err;
  } runs[] = {
      {"abc", 1,
       std::string(analyser::USAGE_MESSAGE) + "  VELMOR_MEMORY=abc: " +
           analyser::MEMORY_SIZE_RULE + "\n"},
      {"16M", 1, "\nCannot allocate any more memory\n"},
      {"1G", 0, ""},
  };
  for (const auto& run : runs) {
    setenv("VELMOR_MEMORY", run.value, 1);
    auto r = testing_support::run_velmor({"d.c"});
    unsetenv("VELMOR_MEMORY");
    EXPECT_EQ(r.status, run.status) << run.value << r.err;
    if (run.status != 0) {
      EXPECT_EQ(r.err.substr(0, run.err.size()), run.err) << run.value;
    }
  }
}

}  // namespace
