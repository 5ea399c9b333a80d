// The export runs of the velmor program itself, on the examples and on
// small programs written for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export_test_support.h"
#include "velmor_runs.h"

namespace {

using nlohmann::json;
using testing_support::run_velmor;
using testing_support::RunResult;

// Runs the whole velmor program through run_velmor and checks its exit status, standard output and
// standard error. Apart from the help test, each test first makes a scratch directory, which must
// live as long as its runs because the sources are given by relative name. The data files one run
// leaves there let the next run reload instead of analysing, so the order of runs within a test
// matters. JSON is parsed, while DOT is searched as text and also drawn where graphviz is
// installed. File numbers in the JSON count from 0 in the order of this list, so 2 is parser.c.
const std::vector<std::string> EXAMPLE_SOURCES = {"calc.c", "lexer.c", "parser.c", "report.c"};

// A scratch directory holding a copy of the examples' sources. Data files
// that a run of velmor left in examples/ stay behind: each test starts from
// an analysis.
struct ExamplesDir {
  // As a member it is set up before the constructor's body runs, so the copies, made under their
  // bare file names, land in the scratch directory.
  testing_support::ScratchDir dir;
  ExamplesDir() {
    // A source changed in the clock tick an analysis starts in would count
    // as changed at the next run: the copies are waited past.
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".c" && ext != ".h") continue;
      std::filesystem::copy_file(entry.path(), entry.path().filename());
      copies.push_back(entry.path().filename());
    }
    testing_support::wait_past(copies);
  }
};

// The switches come first and the sources after them; tests append further switches behind the
// sources, which works because switches are accepted anywhere on the line.
std::vector<std::string> export_args(const char* format) {
  std::vector<std::string> args = {"--export", format};
  args.insert(args.end(), EXAMPLE_SOURCES.begin(), EXAMPLE_SOURCES.end());
  return args;
}

// The number a report line "<label><number>" gives, or -1.
long reported(const std::string& report, const std::string& label) {
  // The first occurrence of the label counts, and atol stops at the first character that is no
  // digit. A label that is present without a number after it gives 0, not -1, so the label must
  // run right up to the number.
  size_t at = report.find(label);
  return at == std::string::npos ? -1 : std::atol(report.c_str() + at + label.size());
}

TEST(ExportRun, ExamplesAsJsonMatchTheReportAndTheReloadGivesTheSame) {
  ExamplesDir examples;
  RunResult first = run_velmor(export_args("json"));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("Processing parser.c"), std::string::npos);
  EXPECT_NE(first.err.find("Creating startup Logical Tree file calc.dtl"), std::string::npos);
  // The parse also shows that no report line got onto standard output, as any text beside the
  // document makes it throw.
  json doc = json::parse(first.out);

  EXPECT_EQ(doc["sources"], json(EXAMPLE_SOURCES));
  const std::set<std::string> kinds = {"call", "defn", "macro", "recur", "goto", "label"};
  std::set<std::string> physical_kinds;
  long definitions = 0;
  // A missing "physical" key would read as null and loop zero times; the comparison of kinds after
  // the loop then fails, so the absence is not overlooked.
  for (const json& e : doc["physical"]) {
    ASSERT_EQ(e.size(), 4u) << e;
    physical_kinds.insert(e["kind"].get<std::string>());
    definitions += e["kind"] == "defn";
    EXPECT_FALSE(e["name"].get<std::string>().empty());
    EXPECT_GE(e["file"].get<int>(), 0);
    EXPECT_LT(e["file"].get<int>(), 4);
    EXPECT_GT(e["line"].get<int>(), 0);
  }
  // Equality asks for more than valid kinds: each of the six must occur at least once in the
  // examples.
  EXPECT_EQ(physical_kinds, kinds);
  EXPECT_EQ(doc["physical"][0],
            json({{"kind", "defn"}, {"name", "main"}, {"file", 0}, {"line", 13}}));

  // The report's per-level and total call counts are the Logical Tree's.
  std::map<long, long> per_level;
  bool recur_seen = false;
  for (const json& n : doc["logical"]) {
    ASSERT_EQ(n.size(), 5u) << n;  // no "seen" without a brief tree
    EXPECT_TRUE(kinds.count(n["kind"].get<std::string>())) << n;
    ++per_level[n["level"].get<long>()];
    if (n["kind"] == "recur" && n["name"] == "factor") {
      recur_seen = true;
      EXPECT_EQ(n["file"], 2);  // parser.c
    }
  }
  EXPECT_TRUE(recur_seen);
  EXPECT_EQ(doc["logical"][0],
            json({{"level", 0}, {"kind", "defn"}, {"name", "main"}, {"file", 0}, {"line", 13}}));
  long calls = 0;
  // Level 0 is the root definition and no call. From level 1 on, each node is one call, and the
  // sum over those levels must be the reported total. A level the report does not mention reads as
  // -1 and fails.
  for (auto [level, count] : per_level) {
    if (level == 0) {
      EXPECT_EQ(count, 1);
      continue;
    }
    calls += count;
    EXPECT_EQ(reported(first.err,
                       "Level " + std::to_string(level) + " was processed : Number of calls = "),
              count);
  }
  EXPECT_EQ(reported(first.err, "Total number of calls in Logical Tree = "), calls);

  // Three counts must agree: the report's figure, the length of the functions list and the "defn"
  // entries of the Physical Tree.
  long functions_reported = reported(first.err, "Total number of function definitions = ");
  EXPECT_EQ(static_cast<long>(doc["functions"].size()), functions_reported);
  EXPECT_EQ(definitions, functions_reported);
  // It stays null when no function has the name, and the comparisons below then fail.
  json factor;
  for (const json& f : doc["functions"])
    if (f["name"] == "factor") factor = f;
  EXPECT_EQ(factor["file"], 2);
  EXPECT_EQ(factor["line"], 69);
  // JSON arrays compare in order, so the sequence of names is checked too. Since factor calls
  // itself, it stands in both lists.
  EXPECT_EQ(factor["calls"], json({"next_token", "factor", "expression", "fail"}));
  EXPECT_EQ(factor["called_by"], json({"term", "factor"}));

  RunResult again = run_velmor(export_args("json"));
  ASSERT_EQ(again.status, 0) << again.err;
  // This line proves that the second run reloaded; without it the equality below could merely
  // compare two analyses.
  EXPECT_NE(again.err.find("No C files have changed"), std::string::npos) << again.err;
  EXPECT_EQ(again.out, first.out);
}

TEST(ExportRun, ExamplesAsDotAreDrawnByGraphviz) {
  ExamplesDir examples;
  RunResult all = run_velmor(export_args("dot"));
  ASSERT_EQ(all.status, 0) << all.err;
  // A search backwards from position 0 can match only at the start, so 0 means the document begins
  // with this text.
  EXPECT_EQ(all.out.rfind("digraph calls {\n", 0), 0u) << all.out;
  // The label holds a backslash and an n as two characters, which graphviz turns into a line
  // break, hence the doubled backslash here.
  EXPECT_NE(all.out.find("label=\"factor\\nparser.c:69\""), std::string::npos);
  EXPECT_EQ(all.out.find("Processing"), std::string::npos);

  // No source defines ext_log, so it is an external name: drawn by default and gone with
  // --no-external.
  testing_support::write_file("ext.c", "int main(void)\n{\n  ext_log(1);\n}\n");
  RunResult external = run_velmor({"--export", "dot", "ext.c"});
  RunResult internal = run_velmor({"--no-external", "--export=dot", "ext.c"});
  ASSERT_EQ(external.status, 0) << external.err;
  ASSERT_EQ(internal.status, 0) << internal.err;
  EXPECT_NE(external.out.find("\"ext_log\""), std::string::npos);
  EXPECT_EQ(internal.out.find("ext_log"), std::string::npos);

  // The skip stands after the text checks, so these still count on a machine without graphviz.
  if (!export_testing::tool_installed("dot"))
    GTEST_SKIP() << "graphviz's dot is not installed (scripts/setup.sh installs it): "
                    "the DOT was not drawn";
  for (const RunResult* run : {&all, &external, &internal}) {
    testing_support::write_file("graph.dot", run->out);
    ASSERT_EQ(std::system("dot -Tsvg graph.dot -o graph.svg"), 0) << run->out;
    EXPECT_NE(testing_support::read_file("graph.svg").find("<svg"), std::string::npos);
  }
}

// The names of a DOT document's function and macro nodes, sorted, and the
// number of its "..." nodes.
std::pair<std::vector<std::string>, int> drawn_part(const std::string& dot) {
  // The pattern takes the name before the label's backslash and n: "factor\nparser.c:69" gives
  // factor. Dots are outside the character class, so the "..." nodes do not match, and neither
  // does a label without a second line.
  static const std::regex LABEL("\\[label=\"([A-Za-z_0-9]+)\\\\n");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(dot.begin(), dot.end(), LABEL); it != std::sregex_iterator();
       ++it)
    names.push_back((*it)[1]);
  // Sorting makes the result independent of the order of the nodes. Capitals sort before small
  // letters, so IS_BLANK comes ahead of expression in the expected lists.
  std::sort(names.begin(), names.end());
  int cuts = 0;
  for (size_t at = dot.find("[label=\"...\\n"); at != std::string::npos;
       at = dot.find("[label=\"...\\n", at + 1))
    ++cuts;
  return {names, cuts};
}

TEST(ExportRun, PartsOfTheExamplesAreDrawnByGraphviz) {
  ExamplesDir examples;
  using Names = std::vector<std::string>;
  struct Case {
    std::vector<std::string> part;
    Names names;
    int cuts;
  };
  // The cuts count the nodes at the edge that have neighbours left out, not the neighbours
  // themselves. With --from main --depth 0 all that main calls is one cut. With --to=fail
  // --depth=1 there are two, at parse_line and term; factor has none, because its callers, term
  // and factor, are both in the part. The names must be listed in sorted order.
  const Case cases[] = {
      {{"--from", "parse_line", "--depth", "1"},
       {"expression", "fail", "parse_line", "peek_token", "start_lexer"},
       3},
      {{"--to=fail", "--depth=1"}, {"factor", "fail", "parse_line", "term"}, 2},
      {{"--from", "main", "--depth", "0"}, {"main"}, 1},
      // Three levels unless told.
      {{"--from", "main"},
       {"error_count", "expression", "fail", "lexer_column", "main", "next_token", "parse_line",
        "peek_token", "read_line", "report_error", "scan_token", "show_value", "start_lexer",
        "term"},
       2},
      {{"--from", "scan_token", "--to", "scan_token", "--depth", "2"},
       {"IS_BLANK", "expression", "next_token", "parse_line", "peek_token", "scan_number",
        "scan_token", "term"},
       3},
  };
  const bool draw = export_testing::tool_installed("dot");
  for (const Case& c : cases) {
    std::vector<std::string> args = export_args("dot");
    args.insert(args.end(), c.part.begin(), c.part.end());
    RunResult run = run_velmor(args);
    ASSERT_EQ(run.status, 0) << run.err;
    auto [names, cuts] = drawn_part(run.out);
    // The second argument only labels a failure, but each row must therefore have at least two.
    EXPECT_EQ(names, c.names) << c.part[1];
    EXPECT_EQ(cuts, c.cuts) << c.part[1] << "\n" << run.out;
    if (!draw) continue;
    testing_support::write_file("part.dot", run.out);
    ASSERT_EQ(std::system("dot -Tsvg part.dot -o part.svg"), 0) << run.out;
  }
  if (!draw)
    GTEST_SKIP() << "graphviz's dot is not installed (scripts/setup.sh installs it): "
                    "the parts were not drawn";
}

TEST(ExportRun, APartAsJsonAndANameThatIsNowhere) {
  ExamplesDir examples;
  std::vector<std::string> args = export_args("json");
  for (const char* a : {"--to", "fail", "--depth", "1"}) args.push_back(a);
  RunResult run = run_velmor(args);
  ASSERT_EQ(run.status, 0) << run.err;
  json doc = json::parse(run.out);
  EXPECT_EQ(doc["sources"], json(EXAMPLE_SOURCES));
  // A name that was not asked for is null in the document, not an empty string.
  EXPECT_EQ(doc["part"], json({{"from", nullptr}, {"to", "fail"}, {"depth", 1}}));
  EXPECT_FALSE(doc.contains("physical"));
  // Keyed by name, two functions of one name would fall together; the size check relies on the
  // four names being distinct.
  std::map<std::string, json> functions;
  for (const json& f : doc["functions"]) functions[f["name"].get<std::string>()] = f;
  ASSERT_EQ(functions.size(), 4u) << doc;
  // Within the part: factor calls fail and itself, and term calls factor.
  EXPECT_EQ(functions["factor"]["calls"], json({"factor", "fail"}));
  EXPECT_EQ(functions["factor"]["called_by"], json({"term", "factor"}));
  EXPECT_EQ(functions["fail"]["called_by"], json({"parse_line", "term", "factor"}));
  // Only callers are cut, because only --to was given.
  EXPECT_EQ(doc["cut"], json::parse(R"([{"name": "parse_line", "left_out": "callers", "count": 1},
                                        {"name": "term", "left_out": "callers", "count": 1}])"));

  args = export_args("dot");
  for (const char* a : {"--from", "nowhere"}) args.push_back(a);
  RunResult nowhere = run_velmor(args);
  EXPECT_EQ(nowhere.status, 1);
  // The name is looked up before any of the document is written, so a failure leaves standard
  // output empty.
  EXPECT_EQ(nowhere.out, "");
  EXPECT_NE(nowhere.err.find("\n  nowhere: no function of that name is defined or called\n"),
            std::string::npos)
      << nowhere.err;
}

TEST(ExportRun, AFileNameWithAByteAbove127GivesValidJson) {
  testing_support::ScratchDir dir;
  // The byte E9 followed by a dot is not valid UTF-8, and the parser would reject it if it were
  // copied into the document as it is.
  testing_support::write_file("caf\xE9.c", "int main(void)\n{\n  brew();\n}\n");
  RunResult run = run_velmor({"--export", "json", "caf\xE9.c"});
  ASSERT_EQ(run.status, 0) << run.err;
  json doc = json::parse(run.out);
  // The expected name spells the byte out as four plain characters: a backslash, x, E and 9.
  EXPECT_EQ(doc["sources"], json({"caf\\xE9.c"}));
}

TEST(ExportRun, AFailedAnalysisEndsAsUsualWithNothingOnStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The first two rows stop in the analysis, the others on the command line itself. In the third,
  // nothing but the program name remains once the switches are taken out.
  const Case cases[] = {
      {{"--export", "json", "braces.c"}, "Unmatched braces"},
      {{"--export", "dot", "missing.c"}, "missing.c"},
      {{"--export", "json"}, "Usage velmor"},
      {{"--export", "svg", "braces.c"}, "svg: the export format is json, dot or html"},
      {{"--no-external", "braces.c"}, "--no-external: goes with --export dot"},
  };
  testing_support::ScratchDir dir;
  testing_support::write_file("braces.c", "int main(void)\n{\n  f();\n");
  for (const Case& c : cases) {
    RunResult run = run_velmor(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// The nodes of the Logical Tree as "name level", " ..." after a seen one.
std::vector<std::string> logical_nodes(const json& doc) {
  std::vector<std::string> nodes;
  // A node without a "seen" key counts as not seen, so the same function serves full and brief
  // trees.
  for (const json& n : doc["logical"])
    nodes.push_back(n["name"].get<std::string>() + " " + std::to_string(n["level"].get<int>()) +
                    (n.value("seen", false) ? " ..." : ""));
  return nodes;
}

// A brief tree is stored with its marks and reloaded with them; a run with
// the other setting of /BRIEF analyses anew instead of reloading.
TEST(ExportRun, ABriefTreeIsStoredReloadedAndReplacedWhenTheSwitchChanges) {
  testing_support::ScratchDir dir;
  // Here main calls a, f and b, both a and b call f, and f calls g. The brief tree opens f only at
  // level 1, directly under main; the deeper f under a is marked although it comes earlier in the
  // listing.
  testing_support::write_file("p.c",
                              "int main()\n{\n  a();\n  f();\n  b();\n}\na()\n{\n  f();\n}\n"
                              "b()\n{\n  f();\n}\nf()\n{\n  g();\n}\n");
  // Without the wait p.c could count as changed at the second run, which would then analyse again
  // and fail the rows that expect a reload.
  testing_support::wait_past({"p.c"});
  const std::vector<std::string> brief_tree = {"main 0", "a 1", "f 2 ...", "f 1",
                                               "g 2",    "b 1", "f 2 ..."};
  const std::vector<std::string> full_tree = {"main 0", "a 1", "f 2", "g 3", "f 1",
                                              "g 2",    "b 1", "f 2", "g 3"};
  // The rows depend on each other: each run finds the data files of the one before, so a change of
  // order changes which runs analyse. The trees are held by reference and must outlive the array.
  struct {
    std::vector<std::string> args;
    bool analysed;
    const std::vector<std::string>& tree;
  } runs[] = {
      {{"--export", "json", "p.c", "/BRIEF"}, true, brief_tree},
      {{"--export", "json", "p.c", "/BRIEF"}, false, brief_tree},
      {{"--export", "json", "p.c"}, true, full_tree},
      {{"--export", "json", "p.c"}, false, full_tree},
      {{"--export", "json", "p.c", "/BRIEF"}, true, brief_tree},
  };
  int step = 0;
  for (const auto& r : runs) {
    RunResult run = run_velmor(r.args);
    ASSERT_EQ(run.status, 0) << step << run.err;
    // The "Processing" line appears only when the source is analysed, so it tells an analysis from
    // a reload.
    EXPECT_EQ(run.err.find("  Processing p.c\n") != std::string::npos, r.analysed)
        << step << run.err;
    EXPECT_EQ(logical_nodes(json::parse(run.out)), r.tree) << step;
    ++step;
  }
}

// A program whose data files take some megabytes, so that the reload
// reads them in pieces side by side: the reloaded trees export exactly as
// the analysed ones did, report lines and all.
TEST(ExportRun, ALargeProgramReloadedInPiecesExportsAsAnalysed) {
  testing_support::ScratchDir dir;
  std::string one = "int main()\n{\n";
  for (int i = 0; i < 1500; ++i) one += "  function_" + std::to_string(i) + "();\n";
  one += "}\n";
  std::string two;
  for (int i = 0; i < 1500; ++i) {
    two += "function_" + std::to_string(i) + "()\n{\n";
    // Each function makes 50 calls to undefined names of one repeated letter, 1 to 32 characters
    // long: for i = 0 and k = 1 the name is "bb". The stored entries thus vary in length.
    for (int k = 0; k < 50; ++k)
      two += "  " + std::string(1 + (i + k) % 32, static_cast<char>('a' + k % 26)) + "();\n";
    // Every hundredth function also calls one defined here, which deepens the tree: 800 leads to
    // 400, 200, 100 and 50. For i = 0 the function calls itself, so a recursion is included.
    if (i % 100 == 0) two += "  function_" + std::to_string(i / 2) + "();\n";
    two += "}\n";
  }
  testing_support::write_file("one.c", one);
  testing_support::write_file("two.c", two);
  testing_support::wait_past({"one.c", "two.c"});
  RunResult first = run_velmor({"--export", "json", "one.c", "two.c"});
  ASSERT_EQ(first.status, 0) << first.err;
  // The size, above 2,097,152 bytes, is asserted so that a smaller data file cannot quietly turn
  // this into a test of a small reload.
  ASSERT_GT(std::filesystem::file_size("one.dtl"), 2u << 20);
  RunResult again = run_velmor({"--export", "json", "one.c", "two.c"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("No C files have changed"), std::string::npos) << again.err;
  EXPECT_EQ(again.out, first.out);
}

TEST(ExportRun, HelpListsTheExportSwitches) {
  // Help that was asked for goes to standard output with status 0, unlike the usage line after a
  // misuse, which goes to standard error with status 1.
  RunResult help = run_velmor({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"--export json", "--export dot", "--no-external"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

}  // namespace
