// The analyser as a whole run of the program shows it: the unmatched-brace
// stop names the file and a line to look at, /REFS on bad input ends as
// usual, and the memory budget that VELMOR_MEMORY sets holds a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core_tally.h"
#include "run/command_line.h"
#include "run/memory_setting.h"
#include "velmor_runs.h"

namespace {

class References : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;
};

// The line to look at: where the depth first went below 0, else the last
// "{" opened at depth 0 that never closed.
TEST(UnmatchedBraces, NameTheFileAndALine) {
  testing_support::ScratchDir dir;
  struct {
    std::string text;
    const char* hint;
  } cases[] = {
      {"int main()\n{\n}\n}\nf()\n{\n}\n", "    Check u.c near line 4.\n"},
      {"int main()\n{\n}\nf()\n{\n  if (a) {\n  }\n", "    Check u.c near line 5.\n"},
      // The brace of each branch stays open, however the branches are read:
      // the first branch's counts.
      {"int main()\n{\n}\n#if A\nf() {\n#else\nf() {\n#endif\n", "    Check u.c near line 5.\n"},
      // Both at once: the depth went below 0 on line 4, and the "{" of
      // line 7, opened at depth 0, stays open; the first of them counts.
      {"int main()\n{\n}\n}\nf()\n{\n{\n", "    Check u.c near line 4.\n"},
  };
  for (const auto& c : cases) {
    testing_support::write_file("u.c", c.text);
    auto r = testing_support::run_velmor({"u.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\n\n    Unmatched braces which may be due to preprocessor "
                         "directives.\n" +
                         std::string(c.hint) + "    VELMOR aborted.\n\n"),
              std::string::npos)
        << r.out;
  }
}

// With /MANY one file whose braces truly do not balance is a warning, at
// the file and again at the end of the report, and the run goes on: the
// file's open bodies end with it, the files after it are read as usual.
TEST(UnmatchedBraces, UnderManyAWarningAndTheRunGoesOn) {
  testing_support::ScratchDir dir;
  testing_support::write_file("a.c", "int main(void)\n{\n  half();\n  after();\n}\n");
  testing_support::write_file("half.c", "void half(void)\n{\n  if (x) {\n  one();\n}\n");
  testing_support::write_file("b.c", "void after(void)\n{\n  two();\n}\n");
  const std::string warning =
      "  Unmatched braces in half.c near line 2: its entries after that line may be wrong\n";
  auto r = testing_support::run_velmor({"/MANY", "a.c", "half.c", "b.c"});
  EXPECT_EQ(r.status, 0) << r.out;
  size_t at_file = r.out.find("  Processing half.c\n" + warning);
  EXPECT_NE(at_file, std::string::npos) << r.out;
  size_t again = r.out.rfind("\n" + warning);
  EXPECT_NE(again, std::string::npos) << r.out;
  EXPECT_GT(again, r.out.find("Creating startup Logical Tree file")) << r.out;
  EXPECT_EQ(r.out.find("aborted"), std::string::npos) << r.out;
  auto json = testing_support::run_velmor({"--export", "json", "/MANY", "a.c", "half.c", "b.c"});
  EXPECT_EQ(json.status, 0) << json.out;
  EXPECT_NE(json.out.find("\"two\""), std::string::npos) << json.out;
  // Without /MANY the stop holds.
  auto stop = testing_support::run_velmor({"a.c", "half.c", "b.c"});
  EXPECT_EQ(stop.status, 1);
  EXPECT_NE(stop.out.find("    Check half.c near line 2.\n    VELMOR aborted."), std::string::npos)
      << stop.out;
}

// Bad input ends as usual: a table that never closes stops on its braces;
// a very large table, a name used very often and tables naming each other
// give a finished tree.
TEST_F(References, BadInputEndsAsUsual) {
  testing_support::write_file("open.c",
                              "int main(void) { return 0; }\n"
                              "static const fn t[] = { {\"a\", main},\n");
  auto open = testing_support::run_velmor({"open.c", "/REFS"});
  EXPECT_EQ(open.status, 1);
  EXPECT_NE(open.out.find("Unmatched braces"), std::string::npos) << open.out;

  std::string big = "int f(void) { return 0; }\nstatic const fn t[] = {\n";
  for (int i = 0; i < 100000; ++i) big += "  f, g" + std::to_string(i) + ",\n";
  big += "};\nint main(void)\n{\n";
  for (int i = 0; i < 1000; ++i) big += "  use(t);\n";
  std::string often;
  for (int i = 0; i < 100000; ++i) often += "  x = f; y = f; z = f; w = f; v = f;\n";
  big += often + often + "}\n";
  testing_support::write_file("big.c", big);
  auto run = testing_support::run_velmor({"big.c", "/REFS", "/BRIEF"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Total number of calls in Logical Tree"), std::string::npos);
}

// A tree that doubles at every level, 2^20 nodes in full: more than a
// budget of 16M holds (the default of 256M would), well within 1G. (A
// sanitized build may stop at 16M before the expansion, without the hint.)
std::string doubling_program() {
  std::string text = "int main()\n{\n  f0();\n}\n";
  for (int i = 0; i < 19; ++i)
    text += "f" + std::to_string(i) + "()\n{\n  f" + std::to_string(i + 1) + "();\n  f" +
            std::to_string(i + 1) + "();\n}\n";
  return text;
}

testing_support::RunResult run_with_memory(const char* value, std::vector<std::string> args) {
  return testing_support::run_velmor_with("VELMOR_MEMORY", value, args);
}

TEST(MemorySetting, TheBudgetOfARun) {
  testing_support::ScratchDir dir;
  testing_support::write_file("d.c", doubling_program());
  struct {
    const char* value;
    int status;
    std::string err;
  } runs[] = {
      {"abc", 1,
       std::string(analyser::USAGE_MESSAGE) + "  VELMOR_MEMORY=abc: " + analyser::MEMORY_SIZE_RULE +
           "\n"},
      {"16M", 1, "\nCannot allocate any more memory\n"},
      {"1G", 0, ""},
  };
  for (const auto& run : runs) {
    auto r = run_with_memory(run.value, {"d.c"});
    EXPECT_EQ(r.status, run.status) << run.value << r.err;
    if (run.status != 0) {
      EXPECT_EQ(r.err.substr(0, run.err.size()), run.err) << run.value;
    }
  }
}

// Trees analysed under a large budget and reloaded under one too small
// for them: the memory stop with the hint to raise the budget, and the
// data files, which are sound, stay for a run with more memory.
TEST(MemorySetting, AReloadShortOfMemoryKeepsTheDataFiles) {
  testing_support::ScratchDir dir;
  testing_support::write_file("d.c", doubling_program());
  // A save in the clock tick the analysis begins in would count as a change.
  testing_support::wait_past({"d.c"});
  ASSERT_EQ(run_with_memory("1G", {"d.c"}).status, 0);
  std::string physical = testing_support::read_file("d.dtp");
  std::string logical = testing_support::read_file("d.dtl");
  auto short_run = run_with_memory("16M", {"d.c"});
  EXPECT_EQ(short_run.status, 1);
  EXPECT_EQ(short_run.err, std::string(analyser::MEMORY_MESSAGE) + analyser::RELOAD_MEMORY_HINT);
  EXPECT_TRUE(testing_support::read_file("d.dtp") == physical);
  EXPECT_TRUE(testing_support::read_file("d.dtl") == logical);
  auto again = run_with_memory("1G", {"d.c"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("  No C files have changed...\n"), std::string::npos);
}

}  // namespace
