// The call graph drawn from the trees: functions, calls, callers, edges and
// what main() reaches, and same-named static functions of two files.
#include "call_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using exporter::CalleeKind;

// main calls a function twice, an undefined name, a recursive function and
// a macro; orphan is defined but never reached from main.
const char* const PROGRAM =
    "#define TWICE(x) ((x) * 2)\n"
    "int main(void)\n"
    "{\n"
    "  helper();\n"
    "  helper();\n"
    "  ext_log(1);\n"
    "  walk(3);\n"
    "  return TWICE(1);\n"
    "}\n"
    "void helper(void)\n"
    "{\n"
    "  ext_log(2);\n"
    "}\n"
    "void walk(int n)\n"
    "{\n"
    "  if (n)\n"
    "    walk(n - 1);\n"
    "}\n"
    "void orphan(void)\n"
    "{\n"
    "  helper();\n"
    "}\n";

std::vector<std::string> texts(const std::vector<const char*>& names) {
  return {names.begin(), names.end()};
}

// "caller->callee" per edge, the callee spelt by its name, with "~" for a
// call that closes a recursion.
std::vector<std::string> edges_of(const exporter::CallGraph& g) {
  std::vector<std::string> out;
  for (const exporter::GraphEdge& e : g.edges) {
    std::string callee = e.callee_kind == CalleeKind::FUNCTION
                             ? g.functions[e.callee].definition->name
                         : e.callee_kind == CalleeKind::MACRO ? g.macros[e.callee]->name
                                                              : g.externals[e.callee];
    out.push_back(std::string(g.functions[e.caller].definition->name) +
                  (e.closes_recursion ? "~>" : "->") + callee);
  }
  return out;
}

TEST(CallGraph, FunctionsCallsCallersEdgesAndReach) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"p.c", PROGRAM}}, lists);
  exporter::CallGraph g = exporter::build_call_graph(lists);

  ASSERT_EQ(g.functions.size(), 4u);
  const char* const names[] = {"main", "helper", "walk", "orphan"};
  const bool reachable[] = {true, true, true, false};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(g.functions[i].definition->name, names[i]);
    EXPECT_EQ(g.functions[i].reachable, reachable[i]) << names[i];
  }
  EXPECT_EQ(texts(g.functions[0].calls),
            (std::vector<std::string>{"helper", "ext_log", "walk", "TWICE"}));
  EXPECT_EQ(texts(g.functions[1].callers), (std::vector<std::string>{"main", "orphan"}));
  EXPECT_EQ(texts(g.functions[2].callers), (std::vector<std::string>{"main", "walk"}));
  EXPECT_TRUE(g.functions[0].callers.empty());

  EXPECT_EQ(edges_of(g),
            (std::vector<std::string>{"main->helper", "main->ext_log", "main->walk", "main->TWICE",
                                      "helper->ext_log", "walk~>walk", "orphan->helper"}));
  EXPECT_EQ(texts(g.externals), (std::vector<std::string>{"ext_log"}));
  ASSERT_EQ(g.macros.size(), 1u);
  EXPECT_EQ(g.macros[0]->line, 1);
}

TEST(CallGraph, SameNamedStaticFunctionsOfTwoFilesAreCalledByNameOnce) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"a.c",
                                   "int main(void)\n{\n  step();\n  other();\n}\n"
                                   "static void step(void)\n{\n  leaf();\n}\n"},
                                  {"b.c",
                                   "void other(void)\n{\n  step();\n}\n"
                                   "static void step(void)\n{\n  leaf();\n}\n"
                                   "void leaf(void)\n{\n}\n"}},
                                 lists);
  exporter::CallGraph g = exporter::build_call_graph(lists);
  // A call names its own file's definition, as the expansion does.
  EXPECT_EQ(edges_of(g), (std::vector<std::string>{"main->step", "main->other", "step->leaf",
                                                   "other->step", "step->leaf"}));
  EXPECT_EQ(g.edges[0].callee, 1);
  EXPECT_EQ(g.edges[3].callee, 3);
  EXPECT_EQ(texts(g.functions[4].callers), (std::vector<std::string>{"step"}));
  EXPECT_TRUE(g.functions[3].reachable);  // b.c's step, through other
}

// Each file's own #define of a name is the macro its calls use; a file
// without one uses the first, as a call of a function does.
TEST(CallGraph, SameNamedMacrosOfTwoFilesAreEachFilesOwn) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  const std::string min = "#define MIN(a, b) ((a) < (b) ? (a) : (b))\n";
  testing_support::analyse_files({{"a.c", min + "int main(void)\n{\n  return MIN(1, two());\n}\n"},
                                  {"b.c", min + "int two(void)\n{\n  return MIN(2, three());\n}\n"},
                                  {"c.c", "int three(void)\n{\n  return MIN(3, 4);\n}\n"}},
                                 lists);
  exporter::CallGraph g = exporter::build_call_graph(lists);
  EXPECT_EQ(edges_of(g), (std::vector<std::string>{"main->MIN", "main->two", "two->MIN",
                                                   "two->three", "three->MIN"}));
  ASSERT_EQ(g.macros.size(), 2u);
  EXPECT_EQ(g.macros[0]->file_index, 0);
  EXPECT_EQ(g.macros[1]->file_index, 1);
  EXPECT_EQ(g.edges[0].callee, 0);
  EXPECT_EQ(g.edges[2].callee, 1);
  EXPECT_EQ(g.edges[4].callee, 0);
}

}  // namespace
