// The export switches: taken out of the command line wherever they stand,
// and each misuse named with its rule.
#include "export_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exporter::ExportFormat;

// Each test feeds a table of command lines through take(), which calls take_export_options as main
// would and gathers the outcome in a Taken. For accepted lines the tests compare the request and
// the arguments left over; for misuses they compare the exact error text. A failed ASSERT ends its
// whole test, so the later rows of that table are then not tried.
struct Taken {
  bool ok = false;
  exporter::ExportRequest request;
  std::vector<std::string> rest;  // the arguments left, program name first
  std::string error;
};

Taken take(std::vector<std::string> args) {
  // The program name stands at index 0 as in a real argv, which is why the expected leftovers
  // begin with it.
  args.insert(args.begin(), "velmor");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or be reassigned from here
  // until the leftovers are copied out.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Taken t;
  int argc = static_cast<int>(args.size());
  t.ok = exporter::take_export_options(argc, argv.data(), t.request, t.error);
  if (t.ok) {
    // The closing null has to move down with the arguments: for "--export json a.c" argc falls
    // from 4 to 2, and argv[2] must be null.
    EXPECT_EQ(argv[argc], nullptr);
    for (int i = 0; i < argc; ++i) t.rest.push_back(argv[i]);
  }
  return t;
}

TEST(ExportOptions, SwitchesAreTakenOutWhereverTheyStand) {
  struct Case {
    std::vector<std::string> args;
    ExportFormat format;
    bool no_external;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{"a.c", "b.c"}, ExportFormat::NONE, false, {"velmor", "a.c", "b.c"}},
      {{"--export", "json", "a.c"}, ExportFormat::JSON, false, {"velmor", "a.c"}},
      {{"a.c", "--export=dot", "/NORECUR"},
       ExportFormat::DOT,
       false,
       {"velmor", "a.c", "/NORECUR"}},
      {{"--no-external", "@list", "--export", "dot"}, ExportFormat::DOT, true, {"velmor", "@list"}},
  };
  for (const Case& c : cases) {
    Taken t = take(c.args);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.request.format, c.format);
    EXPECT_EQ(t.request.no_external, c.no_external);
    EXPECT_EQ(t.rest, c.rest);
  }
}

TEST(ExportOptions, APartIsNamedByFromToAndDepth) {
  struct Case {
    std::vector<std::string> args;
    std::string from, to;
    int depth;
  };
  // The first row fixes the defaults, no names and a depth of 3; 0 and 1000 are the two ends of
  // the accepted range. Both spellings, "--to eval" and "--to=eval", must give the same result.
  const Case cases[] = {
      {{"--export", "dot", "a.c"}, "", "", 3},
      {{"--export", "dot", "--from", "main", "a.c"}, "main", "", 3},
      {{"--to=eval", "--export=json", "a.c", "--depth", "0"}, "", "eval", 0},
      {{"--export", "dot", "--from=f", "--to", "g", "--depth=1000", "a.c"}, "f", "g", 1000},
  };
  for (const Case& c : cases) {
    Taken t = take(c.args);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.request.from, c.from);
    EXPECT_EQ(t.request.to, c.to);
    EXPECT_EQ(t.request.depth, c.depth);
    EXPECT_EQ(t.rest, std::vector<std::string>({"velmor", "a.c"}));
  }
  Taken html = take({"--export", "html", "a.c"});
  ASSERT_TRUE(html.ok) << html.error;
  EXPECT_EQ(html.request.format, ExportFormat::HTML);
}

TEST(ExportOptions, MisusesNameTheArgumentAndTheRule) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // A message begins with two spaces and the argument at fault, since read_export_request puts it
  // straight after the usage text. When a value is wrong the value itself is named, so "--export="
  // gives an empty name before the colon; "--to=" counts as a missing name and gives the switch
  // instead.
  const Case cases[] = {
      {{"a.c", "--export"}, "  --export: name the format, json, dot or html"},
      {{"--export", "xml", "a.c"}, "  xml: the export format is json, dot or html"},
      {{"--export=", "a.c"}, "  : the export format is json, dot or html"},
      {{"--export", "json", "--export", "dot"}, "  --export: give it once"},
      {{"--no-external", "a.c"}, "  --no-external: goes with --export dot"},
      {{"--export", "json", "--no-external"}, "  --no-external: goes with --export dot"},
      {{"--export", "dot", "--from"}, "  --from: name the function"},
      {{"--export", "dot", "--to=", "a.c"}, "  --to: name the function"},
      {{"--export", "dot", "--from", "f", "--from=g"}, "  --from: give it once"},
      {{"--export", "html", "--from", "f"}, "  --from: goes with --export dot or json"},
      {{"--to", "f", "a.c"}, "  --to: goes with --export dot or json"},
      {{"--export", "dot", "--depth", "2"}, "  --depth: goes with --from or --to"},
      {{"--export", "dot", "--to", "f", "--depth"},
       "  --depth: the depth is a whole number from 0 to 1000"},
      {{"--export", "dot", "--to", "f", "--depth", "-1"},
       "  -1: the depth is a whole number from 0 to 1000"},
      {{"--export", "dot", "--to", "f", "--depth=1001"},
       "  1001: the depth is a whole number from 0 to 1000"},
      {{"--export", "dot", "--to", "f", "--depth", "2x"},
       "  2x: the depth is a whole number from 0 to 1000"},
  };
  for (const Case& c : cases) {
    Taken t = take(c.args);
    EXPECT_FALSE(t.ok) << c.error;
    EXPECT_EQ(t.error, c.error);
  }
}

}  // namespace
