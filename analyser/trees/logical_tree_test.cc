// The Logical Tree expansion on small programs: the shapes it builds, RECUR
// marks, the brief tree of /BRIEF, its fatal stops, and which file holds
// main().
#include "trees/logical_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_tally.h"
#include "threads/worker_threads.h"
#include "trees/index_table.h"
#include "test_support.h"

namespace {

using testing_support::analyse_files;
using testing_support::describe;
using Entries = std::vector<std::string>;

// describe(), with " ..." after a node whose body is shown elsewhere.
Entries describe_marked(const analyser::TreeEntry* head) {
  Entries out = describe(head);
  size_t i = 0;
  for (const analyser::TreeEntry* e = head; e != nullptr; e = e->next, ++i)
    if (e->body_elsewhere) out[i] += " ...";
  return out;
}

class LogicalTree : public ::testing::Test {
 protected:
  Entries logical(const std::string& text, bool check = true, bool brief = false) {
    analyser::TreeLists lists;
    analyse_files({{"p.c", text}}, lists, check, brief);
    physical = describe(lists.physical_head);
    return describe_marked(lists.logical_head);
  }
  testing_support::ScratchDir dir;
  Entries physical;
};

TEST_F(LogicalTree, Shapes) {
  struct {
    const char* what;
    std::string text;
    Entries expected;
  } cases[] = {
      {"empty main", "int main()\n{\n}\n", {"DEFN main 1 0"}},
      {"f called twice",
       "int main()\n{\n  f();\n  f();\n}\nf()\n{\n  g();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "CALL g 8 2", "CALL f 4 1", "CALL g 8 2"}},
      {"f calls itself",
       "int main()\n{\n  f();\n}\nf()\n{\n  f();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "RECUR f 7 2"}},
      {"main f g f",
       "int main()\n{\n  f();\n}\nf()\n{\n  g();\n}\ng()\n{\n  f();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "CALL g 7 2", "RECUR f 11 3"}},
      {"recursive function called from several places",
       "int main()\n{\n  e();\n  e();\n}\ne()\n{\n  t();\n}\nt()\n{\n"
       "  e();\n}\n",
       {"DEFN main 1 0", "CALL e 3 1", "CALL t 8 2", "RECUR e 12 3", "CALL e 4 1", "CALL t 8 2",
        "RECUR e 12 3"}},
      {"a call made RECUR on a recursive path stays RECUR where it closes none",
       "int main()\n{\n  a();\n  b();\n}\na()\n{\n  y();\n}\ny()\n{\n"
       "  a();\n}\nb()\n{\n  c();\n}\nc()\n{\n  y();\n}\n",
       {"DEFN main 1 0", "CALL a 3 1", "CALL y 8 2", "RECUR a 12 3", "CALL b 4 1", "CALL c 16 2",
        "CALL y 20 3", "RECUR a 12 4"}},
      {"a call of main closes a recursion",
       "int main()\n{\n  f();\n}\nf()\n{\n  main();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "RECUR main 7 2"}},
      {"names alike at both ends, one a prefix of another, or short, each its own",
       "int main()\n{\n  readthe_one_partxyz();\n  readthe_two_partxyz();\n  rd();\n  r();\n}\n"
       "readthe_two_partxyz()\n{\n  r();\n}\nreadthe_one_partxyz()\n{\n  rd();\n}\n"
       "r()\n{\n}\nrd()\n{\n  readthe_one_part();\n}\n",
       {"DEFN main 1 0", "CALL readthe_one_partxyz 3 1", "CALL rd 14 2",
        "CALL readthe_one_part 21 3", "CALL readthe_two_partxyz 4 1", "CALL r 10 2", "CALL rd 5 1",
        "CALL readthe_one_part 21 2", "CALL r 6 1"}},
      {"undefined calls, labels and a macro after a function",
       "int main()\n{\n  f();\nend:\n  q();\n}\nf()\n{\n  goto x;\nx:\n  ;\n}\n"
       "#define M(a) (a)\n",
       {"DEFN main 1 0", "CALL f 3 1", "GOTO x 9 2", "LABEL x 10 2", "MACRO M 13 2",
        "LABEL end 4 1", "CALL q 5 1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(logical(c.text), c.expected) << c.what;
}

// More brief trees: the shallowest call wins over an earlier deeper one,
// RECUR marks are those of the full tree, and main()'s body counts as shown.
TEST_F(LogicalTree, BriefShapes) {
  struct {
    const char* what;
    std::string text;
    Entries expected;
  } cases[] = {
      {"the shallowest call, not the first in the list",
       "int main()\n{\n  a();\n  f();\n}\na()\n{\n  f();\n}\nf()\n{\n  g();\n}\n",
       {"DEFN main 1 0", "CALL a 3 1", "CALL f 8 2 ...", "CALL f 4 1", "CALL g 12 2"}},
      {"leftmost at the shallowest level; a body-less callee is no mark",
       "int main()\n{\n  f();\n  f();\n  g();\n}\nf()\n{\n  g();\n}\n"
       "g()\n{\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "CALL g 9 2", "CALL f 4 1 ...", "CALL g 5 1"}},
      {"RECUR marks as in the full tree",
       "int main()\n{\n  f();\n}\nf()\n{\n  g();\n}\ng()\n{\n  f();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "CALL g 7 2", "RECUR f 11 3"}},
      {"main's body is shown once, at the top",
       "int main()\n{\n  f();\n}\nf()\n{\n  main();\n}\n",
       {"DEFN main 1 0", "CALL f 3 1", "RECUR main 7 2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(logical(c.text, true, true), c.expected) << c.what;
  // Without the recursion check a brief tree still ends: each body once.
  EXPECT_EQ(logical("int main()\n{\n  f();\n}\nf()\n{\n  f();\n  main();\n}\n", false, true),
            (Entries{"DEFN main 1 0", "CALL f 3 1", "CALL f 7 2 ...", "CALL main 8 2 ..."}));
}

// A tree that doubles at every level meets the lowered budget in full,
// with the advice to use /BRIEF; the brief tree of it fits.
TEST_F(LogicalTree, TooLargeInFullFitsWhenBrief) {
  std::string text = "int main()\n{\n  f0();\n}\n";
  for (int i = 0; i < 24; ++i)
    text += "f" + std::to_string(i) + "()\n{\n  f" + std::to_string(i + 1) + "();\n  f" +
            std::to_string(i + 1) + "();\n}\n";
  analyser::core().budget_bytes = 1 << 20;
  EXPECT_EXIT(logical(text), ::testing::ExitedWithCode(1), "run again with /BRIEF");
  Entries brief = logical(text, true, true);
  analyser::core().budget_bytes = analyser::CORE_BUDGET_BYTES;
  // main, f0, then two calls of each of f1..f24: the first expanded, the
  // second marked (f24, defined nowhere, is a plain leaf both times).
  ASSERT_EQ(brief.size(), 50u);
  EXPECT_EQ(brief[2], "CALL f1 7 2");
  EXPECT_EQ(brief[25], "CALL f24 122 25");
  EXPECT_EQ(brief[26], "CALL f24 123 25");
  EXPECT_EQ(brief[27], "CALL f23 118 24 ...");
  EXPECT_EQ(brief.back(), "CALL f1 8 2 ...");
}

TEST_F(LogicalTree, RecurStaysInThePhysicalTree) {
  logical("int main()\n{\n  f();\n}\nf()\n{\n  f();\n}\n");
  EXPECT_EQ(physical, (Entries{"DEFN main 1 0", "CALL f 3 1", "DEFN f 5 0", "RECUR f 7 1"}));
}

TEST_F(LogicalTree, Failures) {
  EXPECT_EXIT(logical("int Main()\n{\n}\n"), ::testing::ExitedWithCode(1),
              "Unable to find main\\(\\)");
  EXPECT_EXIT(logical("int x;\n"), ::testing::ExitedWithCode(1), "Not a valid C file");
  analyser::core().budget_bytes = 1 << 20;
  EXPECT_EXIT(logical("int main()\n{\n  f();\n}\nf()\n{\n  f();\n  f();\n}\n", false),
              ::testing::ExitedWithCode(1),
              "Cannot allocate any more memory\n  Recursion checking is off \\(/NORECUR\\): "
              "a recursive call expands without end.\n");
  analyser::core().budget_bytes = analyser::CORE_BUDGET_BYTES;
  // A chain past the deepest 16-bit level stops with its own message.
  EXPECT_EXIT(logical("int main()\n{\n  f();\n}\nf()\n{\n  f();\n}\n", false),
              ::testing::ExitedWithCode(1), "A call chain is deeper than 32767 levels");
}

// With /BRIEF a body is copied under the first node that expands it (the
// shallowest, leftmost); later nodes of that function are marked leaves.
TEST_F(LogicalTree, BriefShowsEachBodyOnce) {
  const std::string program =
      "int main()\n{\n  a();\n  b();\n  g();\n}\n"  // 1-6
      "a()\n{\n  g();\n}\n"                         // 7-10
      "b()\n{\n  g();\n}\n"                         // 11-14
      "g()\n{\n  h();\n  g();\n}\n";                // 15-19
  analyser::TreeLists lists;
  analyse_files({{"p.c", program}}, lists, true, true);
  Entries tree;
  for (auto* n = lists.logical_head; n; n = n->next)
    tree.push_back(describe(n).front() + (n->body_elsewhere ? " seen" : ""));
  // describe() lists from a node to the end: keep the first line of each.
  EXPECT_EQ(tree, (Entries{"DEFN main 1 0", "CALL a 3 1", "CALL g 9 2 seen", "CALL b 4 1",
                           "CALL g 13 2 seen", "CALL g 5 1", "CALL h 17 2", "RECUR g 18 2"}));
  // Without the switch every call of g is expanded.
  analyser::TreeLists full;
  analyse_files({{"p.c", program}}, full);
  long nodes = 0, marked = 0;
  for (auto* n = full.logical_head; n; n = n->next, ++nodes) marked += n->body_elsewhere;
  EXPECT_EQ(nodes, 12);
  EXPECT_EQ(marked, 0);
}

TEST_F(LogicalTree, MainSourceAndCrossFileCalls) {
  analyser::TreeLists lists;
  std::string main_source = analyse_files({{"a.c", "f()\n{\n  g();\n}\n"},
                                           {"b.c", "int main()\n{\n  f();\n}\n"},
                                           {"c.c", "g()\n{\n}\n"}},
                                          lists);
  EXPECT_EQ(main_source, "b.c");
  EXPECT_EQ(describe(lists.logical_head), (Entries{"DEFN main 1 0", "CALL f 3 1", "CALL g 3 2"}));
  std::vector<int> files;
  for (auto* e = lists.logical_head; e; e = e->next) files.push_back(e->file_index);
  EXPECT_EQ(files, (std::vector<int>{1, 1, 0}));
}

// A call goes to the definition in the caller's own file when there is
// one, else to the first; recursion is told apart by definition too.
TEST_F(LogicalTree, SameNameInTwoFilesGoesToTheCallersOwn) {
  analyser::TreeLists lists;
  analyse_files(testing_support::SAME_NAME_FILES, lists);
  EXPECT_EQ(describe(lists.logical_head),
            (Entries{"DEFN main 1 0", "CALL step 3 1", "CALL leaf 8 2", "CALL other 4 1",
                     "CALL step 3 2", "CALL deep 7 3"}));
  std::vector<int> files;
  for (auto* e = lists.logical_head; e; e = e->next) files.push_back(e->file_index);
  EXPECT_EQ(files, (std::vector<int>{0, 0, 0, 0, 1, 1}));

  // b.c's step calls step: its own (a recursion), never a.c's.
  analyser::TreeLists recursive;
  analyse_files({{"a.c",
                  "int main(void)\n{\n  step();\n  other();\n}\n"
                  "static void step(void)\n{\n}\n"},
                 {"b.c",
                  "void other(void)\n{\n  step();\n}\n"
                  "static void step(void)\n{\n  step();\n}\n"}},
                recursive);
  EXPECT_EQ(describe(recursive.logical_head),
            (Entries{"DEFN main 1 0", "CALL step 3 1", "CALL other 4 1", "CALL step 3 2",
                     "RECUR step 7 3"}));

  // The lookup itself: own file first, else the first in tree order.
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(lists, table));
  const analyser::TreeEntry* in_a = analyser::resolve_call("step", 0, table);
  const analyser::TreeEntry* in_b = analyser::resolve_call("step", 1, table);
  ASSERT_NE(in_a, nullptr);
  ASSERT_NE(in_b, nullptr);
  EXPECT_EQ(in_a->file_index, 0);
  EXPECT_EQ(in_b->file_index, 1);
  EXPECT_EQ(analyser::resolve_call("step", 7, table), in_a);
  EXPECT_EQ(analyser::resolve_call("leaf", 0, table)->file_index, 1);
  EXPECT_EQ(analyser::resolve_call("nothing", 0, table), nullptr);
  analyser::release_index_table(table);
}

// A full tree of many entries has its calls resolved in pieces side by
// side: the same tree as on one processor, each call to its own file's
// definition, wherever the pieces are cut.
TEST_F(LogicalTree, CallsResolvedInPiecesAsOnOneProcessor) {
  auto big_body = [](const char* name, const char* then) {
    std::string text = std::string(name) + "()\n{\n";
    for (int i = 0; i < 40000; ++i) text += i % 9999 == 0 ? "  g();\n" : "  elsewhere();\n";
    return text + "  " + then + "();\n}\n";
  };
  std::vector<std::pair<std::string, std::string>> files = {
      {"a.c", "int main()\n{\n  f1();\n  f2();\n}\n" + big_body("f1", "g") +
                  "static g()\n{\n  in_a();\n}\n"},
      {"b.c", big_body("f2", "g") + "static g()\n{\n  in_b();\n}\n"}};
  Entries trees[2];
  for (int processors : {1, 4}) {
    analyser::set_worker_limit(processors);
    analyser::TreeLists lists;
    analyse_files(files, lists);
    trees[processors == 1 ? 0 : 1] = describe(lists.logical_head);
  }
  analyser::set_worker_limit(0);
  EXPECT_EQ(trees[0], trees[1]);
  int in_a = 0, in_b = 0;
  for (const std::string& node : trees[1]) {
    in_a += node.rfind("CALL in_a ", 0) == 0;
    in_b += node.rfind("CALL in_b ", 0) == 0;
  }
  EXPECT_EQ(in_a, 6);  // f1 calls g five times and once at its end
  EXPECT_EQ(in_b, 6);
}

}  // namespace
