// Parts of the call graph: what --from, --to and --depth take, alone and
// together, and what each cut leaves out, on a generated program.
#include "graph_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using exporter::GraphPart;

// A call tree four levels deep: n0 calls n1 and n2, n1 calls n3 and n4, and
// so on to the leaves n7 to n14, which call the library's log_line; n14
// calls n0 again, and n3 refers to handler without calling it.
std::string generated_program() {
  std::string p = "int main(void)\n{\n  n0();\n}\n";
  for (int i = 0; i < 15; ++i) {
    p += "void n" + std::to_string(i) + "(void)\n{\n";
    if (i < 7) {
      p += "  n" + std::to_string(2 * i + 1) + "();\n";
      p += "  n" + std::to_string(2 * i + 2) + "();\n";
    } else {
      p += "  log_line();\n";
    }
    if (i == 3) p += "  x = handler;\n";
    if (i == 14) p += "  n0();\n";
    p += "}\n";
  }
  return p + "void handler(void)\n{\n}\n";
}

// The part's nodes by name, sorted, and its cuts as "name>count" (callees
// left out) or "name<count" (callers left out), sorted.
struct Taken {
  std::vector<std::string> nodes;
  std::vector<std::string> cuts;
};

Taken taken(const exporter::CallGraph& g, const GraphPart& part) {
  Taken t;
  for (size_t i = 0; i < g.functions.size(); ++i)
    if (part.functions[i]) t.nodes.push_back(g.functions[i].definition->name);
  for (size_t i = 0; i < g.externals.size(); ++i)
    if (part.externals[i]) t.nodes.push_back(g.externals[i]);
  for (const exporter::CutBundle& c : part.cuts)
    t.cuts.push_back(std::string(exporter::node_name(g, c.node)) + (c.callers ? "<" : ">") +
                     std::to_string(c.count));
  std::sort(t.nodes.begin(), t.nodes.end());
  std::sort(t.cuts.begin(), t.cuts.end());
  EXPECT_EQ(part.nodes, t.nodes.size());
  return t;
}

using Names = std::vector<std::string>;

TEST(GraphPart, FromToAndDepthTakeTheirNodesAndCountWhatIsCut) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"p.c", generated_program()}}, lists, true, false, true);
  exporter::CallGraph g = exporter::build_call_graph(lists);
  const Names leaves = {"n10", "n11", "n12", "n13", "n14", "n7", "n8", "n9"};
  Names all_but_main = {"handler", "log_line", "n0", "n1", "n2", "n3", "n4", "n5", "n6"};
  all_but_main.insert(all_but_main.end(), leaves.begin(), leaves.end());
  std::sort(all_but_main.begin(), all_but_main.end());
  Names leaves_and_log = leaves;
  leaves_and_log.insert(leaves_and_log.begin(), "log_line");
  Names leaf_cuts;
  for (const std::string& leaf : leaves) leaf_cuts.push_back(leaf + "<1");

  struct Case {
    const char* from;
    const char* to;
    int depth;
    Names nodes;
    Names cuts;
  };
  const Case cases[] = {
      {"n0", "", 1, {"n0", "n1", "n2"}, {"n1>2", "n2>2"}},
      {"n0", "", 0, {"n0"}, {"n0>2"}},
      // A reference is an edge as a call is: n3's three callees are cut.
      {"n1", "", 1, {"n1", "n3", "n4"}, {"n3>3", "n4>2"}},
      {"", "log_line", 1, leaves_and_log, leaf_cuts},
      {"", "n0", 2, {"main", "n0", "n14", "n6"}, {"n6<1"}},
      // Together: both walks, each cut at its own edge; n0 also calls n1,
      // which is in the part, so only its other caller is cut.
      {"n1", "n2", 1, {"n0", "n1", "n2", "n3", "n4"}, {"n0<2", "n3>3", "n4>2"}},
      {"n3", "n3", 1, {"handler", "n1", "n3", "n7", "n8"}, {"n1<1", "n7>1", "n8>1"}},
      // Deep enough to take all that n2 reaches, back through n14 to n0:
      // nothing is cut.
      {"n2", "", 10, all_but_main, {}},
  };
  for (const Case& c : cases) {
    GraphPart part;
    std::string error;
    ASSERT_TRUE(exporter::select_part(g, c.from, c.to, c.depth, false, part, error)) << error;
    Taken t = taken(g, part);
    EXPECT_EQ(t.nodes, c.nodes) << c.from << "/" << c.to << "/" << c.depth;
    EXPECT_EQ(t.cuts, c.cuts) << c.from << "/" << c.to << "/" << c.depth;
  }

  // Without the external names, the leaves' calls of log_line are no
  // edges, so nothing past them is cut, and log_line names no node.
  GraphPart part;
  std::string error;
  ASSERT_TRUE(exporter::select_part(g, "n3", "", 1, true, part, error));
  EXPECT_EQ(taken(g, part).cuts, Names({}));
  EXPECT_FALSE(exporter::select_part(g, "", "log_line", 1, true, part, error));
  EXPECT_EQ(error, "  log_line: no function of that name is defined or called");
  EXPECT_FALSE(exporter::select_part(g, "nowhere\033]2;x", "", 1, false, part, error));
  EXPECT_EQ(error, "  nowhere^[]2;x: no function of that name is defined or called");
}

// Two static functions of one name are both where a walk starts.
TEST(GraphPart, EveryFunctionOfTheNameIsTaken) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"a.c",
        "int main(void)\n{\n  step();\n  other();\n}\nstatic void step(void)\n{\n  a();\n}\n"
        "void a(void)\n{\n}\n"},
       {"b.c",
        "void other(void)\n{\n  step();\n}\nstatic void step(void)\n{\n  b();\n}\n"
        "void b(void)\n{\n}\n"}},
      lists);
  exporter::CallGraph g = exporter::build_call_graph(lists);
  GraphPart part;
  std::string error;
  ASSERT_TRUE(exporter::select_part(g, "step", "step", 1, false, part, error)) << error;
  EXPECT_EQ(taken(g, part).nodes, Names({"a", "b", "main", "other", "step", "step"}));
  EXPECT_EQ(part.named.size(), 4u);
}

}  // namespace
