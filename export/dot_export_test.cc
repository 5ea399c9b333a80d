// The DOT export: nodes, clusters, edges and their styles, quoting that
// always gives one valid string, and a failed write.
#include "dot_export.h"

#include <gtest/gtest.h>

#include <string>

#include "export_test_support.h"
#include "test_support.h"

namespace {

const char* const PROGRAM =
    "int main(void)\n"
    "{\n"
    "  helper();\n"
    "  ext_log(1);\n"
    "}\n"
    "void helper(void)\n"
    "{\n"
    "  helper();\n"
    "}\n"
    "void orphan(void)\n"
    "{\n"
    "  ext_log(2);\n"
    "}\n";

std::string dot_of(const analyser::SourceSet& set, const analyser::TreeLists& lists,
                   bool no_external) {
  // The graph's names point into `lists`, so the caller's lists must stay alive until the text is
  // written.
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  bool ok = false;
  std::string text = export_testing::written(
      [&](std::FILE* f) { return exporter::write_dot(f, set, graph, no_external); }, ok);
  EXPECT_TRUE(ok);
  return text;
}

TEST(DotExport, NodesClustersEdgesAndStyles) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"p.c", PROGRAM}}, lists);
  analyser::SourceSet set;
  // Gives file index 0 a name. With an empty set the definitions would be drawn outside any
  // cluster and labelled "?:1" instead of "p.c:1".
  analyser::add_source_name(set, "p.c");

  std::string dot = dot_of(set, lists, false);
  // Each piece is searched for on its own, so their order is not checked. Ending a piece in ";" or
  // "];" matters: "f0 -> f1;" also proves that the edge carries no style.
  for (const char* part : {
           "digraph calls {\n",
           "  subgraph cluster_0 {\n    label=\"p.c\";\n",
           "    f0 [label=\"main\\np.c:1\"];\n",
           "    f2 [label=\"orphan\\np.c:10\", color=gray60, fontcolor=gray60];\n",
           "  x0 [label=\"ext_log\", shape=plaintext, fontcolor=gray45];\n",
           "  f0 -> f1;\n",
           "  f0 -> x0 [color=gray45];\n",
           "  f1 -> f1 [style=dashed];\n",
           "  f2 -> x0 [color=gray45];\n",
       })
    EXPECT_NE(dot.find(part), std::string::npos) << part << "\nin:\n" << dot;
  EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");

  // Leaving out externals must drop their edges as well as their nodes, so "x0" may not occur
  // anywhere, while edges between functions stay.
  std::string without = dot_of(set, lists, true);
  EXPECT_EQ(without.find("x0"), std::string::npos) << without;
  EXPECT_NE(without.find("  f1 -> f1 [style=dashed];\n"), std::string::npos);
}

TEST(DotExport, APartDrawsItsNodesTheNamedOneInBoldAndADotsNodePerCut) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"p.c", PROGRAM}}, lists);
  analyser::SourceSet set;
  analyser::add_source_name(set, "p.c");
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  exporter::GraphPart part;
  std::string error;
  // Depth 0 keeps ext_log alone. Its callers main and orphan are both cut, which gives one bundle,
  // c0, with a count of 2.
  ASSERT_TRUE(exporter::select_part(graph, "", "ext_log", 0, false, part, error)) << error;
  bool ok = false;
  std::string dot = export_testing::written(
      [&](std::FILE* f) { return exporter::write_dot(f, set, graph, false, &part); }, ok);
  EXPECT_TRUE(ok);
  for (const char* part_text : {
           "label=\"who calls ext_log, 0 levels\"",
           "  x0 [label=\"ext_log\", shape=plaintext, fontcolor=gray45, penwidth=2, "
           "fontname=\"Helvetica-Bold\"];\n",
           "  c0 [label=\"...\\n2 more callers\", shape=plaintext, fontcolor=gray60];\n",
           "  c0 -> x0 [style=dotted, color=gray60];\n",
       })
    EXPECT_NE(dot.find(part_text), std::string::npos) << part_text << "\nin:\n" << dot;
  EXPECT_EQ(dot.find("f0"), std::string::npos) << dot;
  // A source with no node in the part gets no subgraph at all, not an empty one.
  EXPECT_EQ(dot.find("cluster"), std::string::npos) << dot;

  // Fills the same `part` again, so a cut or name left from the first selection would show up in
  // the checks below.
  ASSERT_TRUE(exporter::select_part(graph, "main", "", 1, false, part, error)) << error;
  dot = export_testing::written(
      [&](std::FILE* f) { return exporter::write_dot(f, set, graph, false, &part); }, ok);
  for (const char* part_text : {"label=\"what main calls, 1 level\"", "  f0 -> f1;\n",
                                "  f1 -> f1 [style=dashed];\n", "  f0 -> x0 [color=gray45];\n"})
    EXPECT_NE(dot.find(part_text), std::string::npos) << part_text << "\nin:\n" << dot;
  // helper's own calls are all of the part: nothing is cut.
  EXPECT_EQ(dot.find("c0"), std::string::npos) << dot;
  // ext_log is in this part, but its other caller orphan is not: selecting from main follows calls
  // downwards only.
  EXPECT_EQ(dot.find("f2"), std::string::npos) << dot;
}

TEST(DotExport, QuotedTextIsAlwaysOneValidDotString) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // The expected strings are escaped twice, once for C++ and once for DOT. A newline byte becomes
  // \x0A, whose backslash is then doubled, so Graphviz shows a single one. A lone E9 byte is
  // spelled out, while the valid pair C3 A9 passes unchanged.
  const Case cases[] = {
      {"calc.c", "\"calc.c\""},
      {"a\"b", "\"a\\\"b\""},
      {"dir\\x.c", "\"dir\\\\x.c\""},
      // Control bytes are spelled out like stray bytes, so a name that holds
      // a terminal's escape sequence stays harmless text wherever it goes.
      {"two\nlines\r", "\"two\\\\x0Alines\\\\x0D\""},
      {"t\033]2;X\007.c", "\"t\\\\x1B]2;X\\\\x07.c\""},
      {"a\tb\x7F", "\"a\\\\x09b\\\\x7F\""},
      {"csi\xC2\x9B", "\"csi\\\\xC2\\\\x9B\""},
      {"caf\xE9.c", "\"caf\\\\xE9.c\""},
      {"caf\xC3\xA9.c", "\"caf\xC3\xA9.c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(exporter::dot_quoted(c.text), c.quoted);
}

TEST(DotExport, AFailedWriteIsReported) {
  // On Linux this device opens normally but refuses the data. Output this short may sit in the
  // stdio buffer, so the error can first appear at the fflush in write_dot.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  analyser::SourceSet set;
  exporter::CallGraph graph;
  EXPECT_FALSE(exporter::write_dot(full, set, graph, false));
  std::fclose(full);
}

}  // namespace
