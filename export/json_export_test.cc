// The JSON export: names with bytes past ASCII still give valid JSON, the
// kind words, the mark of a brief tree's nodes, and a failed write.
#include "json_export.h"

#include "dot_export.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "export_test_support.h"
#include "test_support.h"

namespace {

using analyser::TreeEntry;
using nlohmann::json;

// Links `entries` into a list and returns its head.
template <size_t N>
TreeEntry* linked(TreeEntry (&entries)[N]) {
  // The last entry is left alone: the nullptr from its initialiser ends the list. The list points
  // into the caller's array, which must outlive it.
  for (size_t i = 0; i + 1 < N; ++i) entries[i].next = &entries[i + 1];
  return &entries[0];
}

TEST(JsonExport, NamesWithBytesAbove127StillGiveValidJson) {
  analyser::SourceSet set;
  analyser::add_source_name(set, "caf\xE9.c");
  // The second name holds a lone byte EF, which is not valid UTF-8, while the third is well
  // formed. Together they show that only broken names are respelled.
  TreeEntry physical[] = {
      {0, analyser::DEFN, 3, 0, 0, false, analyser::CALLS_NAMED, "main", nullptr, nullptr},
      {1, analyser::CALL, 5, 0, 0, false, analyser::CALLS_NAMED, "na\xEFve", nullptr, nullptr},
      {1, analyser::CALL, 6, 0, 0, false, analyser::CALLS_NAMED, "\xC3\xA9t\xC3\xA9", nullptr,
       nullptr}};
  TreeEntry logical[] = {
      {0, analyser::DEFN, 3, 0, 0, false, analyser::CALLS_NAMED, "main", nullptr, nullptr},
      {1, analyser::CALL, 5, 0, 0, false, analyser::CALLS_NAMED, "na\xEFve", nullptr, nullptr}};
  analyser::TreeLists lists;
  lists.physical_head = linked(physical);
  lists.logical_head = linked(logical);
  exporter::CallGraph graph = exporter::build_call_graph(lists);

  bool ok = false;
  std::string text = export_testing::written(
      [&](std::FILE* f) { return exporter::write_json(f, lists, set, graph); }, ok);
  EXPECT_TRUE(ok);
  json doc = json::parse(text);  // throws on anything but valid UTF-8 JSON
  // After parsing, the name holds a real backslash followed by "xE9": four visible characters in
  // place of the one bad byte.
  EXPECT_EQ(doc["sources"], json::array({"caf\\xE9.c"}));
  EXPECT_EQ(doc["physical"][1]["name"], "na\\xEFve");
  EXPECT_EQ(doc["physical"][2]["name"], "\xC3\xA9t\xC3\xA9");
  // The whole object is compared, so an unexpected extra key would fail here too.
  EXPECT_EQ(
      doc["logical"][1],
      json({{"level", 1}, {"kind", "call"}, {"name", "na\\xEFve"}, {"file", 0}, {"line", 5}}));
  // The logical list above lacks the third name, yet it is expected here, because the function's
  // calls come from the physical list.
  EXPECT_EQ(doc["functions"][0]["calls"], json::array({"na\\xEFve", "\xC3\xA9t\xC3\xA9"}));
}

TEST(JsonExport, KindWords) {
  const char* const words[] = {"proto", "call", "defn", "macro", "recur", "goto", "label", "ref"};
  // The position in `words` must equal the kind's code, so a reordered enum or word table fails
  // here.
  for (int kind = 0; kind <= analyser::REF; ++kind)
    EXPECT_STREQ(exporter::kind_word(kind), words[kind]);
  // 8 is the first code past the eight words and -1 the last one before them; both must be caught
  // before the table is indexed.
  EXPECT_STREQ(exporter::kind_word(8), "unknown");
  EXPECT_STREQ(exporter::kind_word(-1), "unknown");
}

// A node of a brief tree whose body is shown under another node says so;
// the others have no such key.
TEST(JsonExport, ANodeWhoseBodyIsShownElsewhereIsSeen) {
  analyser::SourceSet set;
  analyser::add_source_name(set, "p.c");
  TreeEntry physical[] = {
      {0, analyser::DEFN, 1, 0, 0, false, analyser::CALLS_NAMED, "main", nullptr, nullptr},
      {1, analyser::CALL, 3, 0, 0, false, analyser::CALLS_NAMED, "f", nullptr, nullptr}};
  // The second and third entries differ only in their line and in the flag for a body shown
  // elsewhere, so any other difference between their records comes from that flag.
  TreeEntry logical[] = {
      {0, analyser::DEFN, 1, 0, 0, false, analyser::CALLS_NAMED, "main", nullptr, nullptr},
      {1, analyser::CALL, 3, 0, 0, false, analyser::CALLS_NAMED, "f", nullptr, nullptr},
      {1, analyser::CALL, 4, 0, 0, true, analyser::CALLS_NAMED, "f", nullptr, nullptr}};
  analyser::TreeLists lists;
  lists.physical_head = linked(physical);
  lists.logical_head = linked(logical);
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  bool ok = false;
  json doc = json::parse(export_testing::written(
      [&](std::FILE* f) { return exporter::write_json(f, lists, set, graph); }, ok));
  EXPECT_TRUE(ok);
  // The key must be absent, not present and false.
  EXPECT_FALSE(doc["logical"][1].contains("seen"));
  EXPECT_EQ(doc["logical"][2], json({{"level", 1},
                                     {"kind", "call"},
                                     {"name", "f"},
                                     {"file", 0},
                                     {"line", 4},
                                     {"seen", true}}));
}

TEST(JsonExport, AFailedWriteIsReported) {
  // Every write to /dev/full fails for lack of space, but a buffered stream may accept the bytes
  // and report the error only when flushed. With empty inputs the document is just its short
  // frame, so this also covers a failure that shows up only at the end.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  analyser::SourceSet set;
  analyser::TreeLists lists;
  exporter::CallGraph graph;
  EXPECT_FALSE(exporter::write_json(full, lists, set, graph));
  std::fclose(full);
}

// Each call of a name defined in two files goes to the caller's own
// file's definition: the called_by lists say so.
TEST(JsonExport, CallersOfSameNamedFunctionsOfTwoFiles) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files(testing_support::SAME_NAME_FILES, lists);
  analyser::SourceSet set;
  // The order matters: file indexes are positions in this set, and the expected records below use
  // 0 for a.c and 1 for b.c.
  analyser::add_source_name(set, "a.c");
  analyser::add_source_name(set, "b.c");
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  bool ok = false;
  json doc = json::parse(export_testing::written(
      [&](std::FILE* f) { return exporter::write_json(f, lists, set, graph); }, ok));
  EXPECT_TRUE(ok);
  json expected = json::array();
  // The two functions named step are told apart by file: the one in file 0 is called by main and
  // calls leaf, the one in file 1 is called by other and calls deep. The lists hold bare names, so
  // leaf and deep both show "step" as their caller.
  struct {
    const char* name;
    int file, line;
    std::vector<std::string> calls, called_by;
  } functions[] = {{"main", 0, 1, {"step", "other"}, {}}, {"step", 0, 6, {"leaf"}, {"main"}},
                   {"other", 1, 1, {"step"}, {"main"}},   {"step", 1, 5, {"deep"}, {"other"}},
                   {"leaf", 1, 9, {}, {"step"}},          {"deep", 1, 12, {}, {"step"}}};
  for (const auto& f : functions)
    expected.push_back({{"name", f.name},
                        {"file", f.file},
                        {"line", f.line},
                        {"calls", f.calls},
                        {"called_by", f.called_by}});
  // Arrays compare in order, so this also fixes the order of the functions and of the names in
  // each list. The order of keys within a record does not count, since this json type sorts them.
  EXPECT_EQ(doc["functions"], expected);
}

// With references followed: the kind word of a REF node, each function's
// refs beside its calls, and the DOT edge of a reference dotted.
TEST(JsonExport, ReferencesAsKindAndRefs) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  // main refers to first and second through the table it passes to run, refers to first again as
  // an argument of atexit, and finally calls first directly. That gives one function both called
  // and referred to, and one only referred to.
  testing_support::analyse_files(
      {{"r.c",
        "static const fn table[] = { first, second };\n"
        "int main(void)\n{\n  run(table);\n  atexit(first);\n  first();\n}\n"
        "int first(void) { return 0; }\nint second(void) { return 1; }\n"}},
      lists, true, false, true);
  analyser::SourceSet set;
  analyser::add_source_name(set, "r.c");
  // write_json adds the "refs" lists only when this is set on the source set, whatever the tree
  // holds.
  set.refs = true;
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  bool ok = false;
  json doc = json::parse(export_testing::written(
      [&](std::FILE* f) { return exporter::write_json(f, lists, set, graph); }, ok));
  EXPECT_TRUE(ok);
  json kinds = json::array();
  for (const json& node : doc["logical"])
    kinds.push_back(node["kind"].get<std::string>() + " " + node["name"].get<std::string>());
  // Passing the table brings in a node for each function it names, in the table's order, right
  // after the call of run. atexit gets no node of its own; only its argument does.
  EXPECT_EQ(kinds,
            json({"defn main", "call run", "ref first", "ref second", "ref first", "call first"}));
  EXPECT_EQ(doc["functions"][0]["calls"], json({"run", "first"}));
  // first is referred to twice but listed once, and it stands in "calls" as well, since the two
  // lists are kept apart.
  EXPECT_EQ(doc["functions"][0]["refs"], json({"first", "second"}));
  EXPECT_EQ(doc["functions"][1]["called_by"], json({"main"}));
  // A reference does not make main a caller, so second, which is never called, has an empty list.
  EXPECT_EQ(doc["functions"][2]["called_by"], json::array());
  bool dot_ok = false;
  std::string dot = export_testing::written(
      [&](std::FILE* f) { return exporter::write_dot(f, set, graph, true); }, dot_ok);
  // f0, f1 and f2 are main, first and second. The direct call makes the edge to first solid
  // although main also refers to it; second is reached by reference alone, so its edge is dotted.
  EXPECT_NE(dot.find("  f0 -> f1;\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  f0 -> f2 [style=dotted];\n"), std::string::npos) << dot;
  EXPECT_EQ(dot.find("f2 [label=\"second\\nr.c:9\", color"), std::string::npos) << dot;
}

}  // namespace
