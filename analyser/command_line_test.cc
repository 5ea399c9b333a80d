// The command line as users meet it: argument lists against the messages
// and exit status of the velmor program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "test_support.h"

namespace {

using testing_support::run_velmor;
using testing_support::write_file;

// Expected at the very start of standard output, even when the run is refused.
const std::string BANNER = "\nVELMOR C Program Flow Analyzer Version 1.0\n";
const std::string USAGE = analyser::USAGE_MESSAGE;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("a.c", "int main()\n{\n  f();\n}\nf()\n{\n}\n");
    write_file("b.c", "g()\n{\n}\n");
    write_file("x.cpp", "h()\n{\n}\n");
    write_file("only_switch", "/NORECUR\n");
    // Mixes newline, spaces and tab as separators, repeats the switch and names x.cpp: the last
    // two are refused as plain arguments but allowed in a command file.
    write_file("list", "a.c\n  x.cpp /NORECUR\tb.c /NORECUR\n");
  }
  // A member, so it is constructed before SetUp writes the files and destroyed after the test
  // ends.
  testing_support::ScratchDir dir;
};

TEST_F(CommandLine, RefusalsTable) {
  std::string twenty_one;
  std::vector<std::string> many;
  // One name more than the 20 that AcceptedForms shows to be allowed.
  for (int i = 0; i < 21; ++i) many.push_back("a.c");
  // 38 letters and ".c" make 40 characters, one past the longest name accepted.
  std::string forty(38, 'n');
  forty += ".c";
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, USAGE},
      {{"/NORECUR"}, USAGE},
      {{"a.c", "/NORECUR", "/NORECUR"}, USAGE},
      {{"A.C"}, USAGE},
      {{"a.h"}, USAGE},
      {{"a.c", "x@y.c"}, USAGE},
      {{"a.c.txt"}, USAGE},
      {{forty}, USAGE},
      {{"@list", "a.c"}, USAGE},
      {{"@only_switch"}, USAGE},
      {{"@missing"}, "\nUnable to open command file\n"},
      {many, "\nToo many .c files\n"},
      {{"missing.c"}, "\nUnable to open input source file\n"},
  };
  for (const auto& c : cases) {
    auto r = run_velmor(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.err, c.message) << shown;
    // rfind from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(r.out.rfind(BANNER, 0), 0u) << shown;
  }
}

TEST_F(CommandLine, AcceptedForms) {
  std::vector<std::string> twenty;
  // 19 times b.c and one a.c in front make exactly 20; a.c holds the main().
  for (int i = 0; i < 19; ++i) twenty.push_back("b.c");
  twenty.insert(twenty.begin(), "a.c");
  struct {
    std::vector<std::string> args;
    std::vector<std::string> processed;
    bool no_recursion;
  } cases[] = {
      {{"a.c", "/NORECUR"}, {"a.c"}, true},
      {{"a.c", "b.c"}, {"a.c", "b.c"}, false},
      {{"@list"}, {"a.c", "x.cpp", "b.c"}, true},
      {twenty, twenty, false},
  };
  for (const auto& c : cases) {
    auto r = run_velmor(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string expected_order;
    for (const auto& name : c.processed)
      expected_order += "  Processing " + name + "\n";
    std::string got_order;
    size_t pos = 0;
    // Gathers each "Processing" line with its newline. Going on from `end` moves the search past
    // the line just taken.
    while ((pos = r.out.find("  Processing ", pos)) != std::string::npos) {
      size_t end = r.out.find('\n', pos);
      got_order += r.out.substr(pos, end - pos + 1);
      pos = end;
    }
    // Comparing the joined lines checks order and repeats at once: the 19 b.c entries must each be
    // processed.
    EXPECT_EQ(got_order, expected_order);
    // Checks both ways: the notice must appear with the switch and be absent without it.
    EXPECT_EQ(r.out.find("  Recursion checking disabled\n") != std::string::npos,
              c.no_recursion);
  }
  // Passes the argument rules because the name holds ".c" and its last letter is c.
  write_file("a.cc", "int main()\n{\n}\n");
  EXPECT_EQ(run_velmor({"a.cc"}).status, 0);
}

}  // namespace
