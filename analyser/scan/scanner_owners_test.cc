// Which function a call belongs to, and what it calls: braces that are no
// body, heads the rules read as definitions (a function returning a
// function pointer, K&R function-pointer parameters, `extern "C" {`, a head
// they cannot read), member calls, macros that hide a function, names
// carried over blank and comment lines, and keywords; each with the near
// misses that stay as they were. Then the same rules over whole programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/scanner.h"
#include "entry_table.h"
#include "test_support.h"
#include "trees.h"

namespace {

using entry_table::body;
using entry_table::Case;
using entry_table::Entries;
using testing_support::scan_text;

// A suite name of its own keeps these rows apart from other tables built on CaseTable; the
// instantiations below must use the same name.
class OwnerTable : public entry_table::CaseTable {};

TEST_P(OwnerTable, RecordsTheseEntries) {
  const Case& c = GetParam();
  // Every row here goes through the plain scan, so no REF entries are expected. The description is
  // printed with a failure to tell which row it was.
  EXPECT_EQ(scan_text(c.text), c.expected) << c.what;
}

// An entry belongs to the DEFN before it, so a call wrongly taken from an initialiser would be
// charged to the function above: A(1) and B(2) would become calls of f. A "=" at depth 0 marks the
// initialiser in scan_line. Where "(g)" stands before a brace no definition is made, and h() is
// dropped rather than given to f. Inside a function the same initialiser braces are ordinary
// nesting, and g(1) and h(2) are calls of m.
INSTANTIATE_TEST_SUITE_P(
    BracesThatAreNoBody, OwnerTable,
    ::testing::Values(
        Case{"a struct body's members",
             "struct ops {\n  int (*read)(void *);\n  FIELD(x);\n  unsigned bits : 3;\n};\n"
             "void f(void)\n{\n  g();\n}\n",
             {"DEFN f 6 0", "CALL g 8 1"}},
        Case{"file-scope initialisers after a function",
             "void f(void)\n{\n}\nstatic int t[] = { A(1), B(2) };\n"
             "static const struct ops o = {\n  .len = SIZE(3),\n  field: 1,\n};\n",
             {"DEFN f 1 0"}},
        Case{"enum and union bodies", "enum { X = M(1) };\nunion u { char c[N(2)]; };\n", {}},
        Case{"a head the rules cannot read defines the name before the brace",
             "void f(void)\n{\n}\nYY_DECL\n{\n  lex();\nout:\n  goto out;\n}\n",
             {"DEFN f 1 0", "DEFN YY_DECL 4 0", "CALL lex 6 1", "LABEL out 7 1", "GOTO out 8 1"}},
        Case{"a body with no name before it records nothing",
             "void f(void)\n{\n}\n(g)\n{\n  h();\n}\n",
             {"DEFN f 1 0"}},
        Case{"near miss: a body in each branch of an #if after one head",
             "void f(void)\n#ifdef X\n{\n  a();\n}\n#else\n{\n  b();\n}\n#endif\n"
             "static int t[] = {\n#ifdef X\n  A(1),\n#else\n  B(2),\n#endif\n};\n",
             {"DEFN f 1 0", "CALL a 4 1", "CALL b 8 1"}},
        Case{"near miss: a function returning a struct",
             "struct s *f(void)\n{\n  g();\n}\nenum e h(void) { k(); }\n",
             {"DEFN f 1 0", "CALL g 3 1", "DEFN h 5 0", "CALL k 5 1"}},
        Case{"near miss: an initialiser inside a body holds calls",
             body("  struct s x = { g(1) };\n  int t[] = { h(2) };\n"),
             {"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1"}}));

INSTANTIATE_TEST_SUITE_P(
    Heads, OwnerTable,
    ::testing::Values(
        Case{"extern \"C\" opens no level",
             "#ifdef __cplusplus\nextern \"C\" {\n#endif\nint f(void)\n{\n  g();\n}\n"
             "#ifdef __cplusplus\n}\n#endif\nint h(void)\n{\n}\n",
             {"DEFN f 4 0", "CALL g 6 1", "DEFN h 11 0"}},
        Case{"near miss: extern \"C\" on one declaration or definition",
             "extern \"C\" int f(void);\nextern \"C\" int g(void)\n{\n  k();\n}\n"
             "extern int t[];\n",
             {"DEFN g 2 0", "CALL k 4 1"}},
        Case{"a function returning a function pointer",
             "static void (*sym(void *h, const char *z))(void) {\n  g();\n}\n"
             "int (* pick(int a))\n  (int)\n{\n  k();\n}\n",
             {"DEFN sym 1 0", "CALL g 2 1", "DEFN pick 4 0", "CALL k 7 1"}},
        Case{"near miss: declarations of function pointers",
             "void (*signal(int sig, void (*func)(int)))(int);\ntypedef void (*handler)(int);\n"
             "int (*table[2])(int) = { f, g };\nFOO(BAR(x)) (int a);\n",
             {}},
        Case{
            "a K&R parameter that is a function pointer",
            "void kp(a)\nint (*a)();\n{\n  k();\n}\nint kq(a, b)\nint a;\nchar *(*b)(int);\n{\n}\n",
            {"DEFN kp 1 0", "CALL k 4 1", "DEFN kq 6 0"}},
        Case{"near miss: a macro of the return type",
             "STACK_OF(X509) *get_certs(void)\n{\n  g();\n}\n",
             {"DEFN get_certs 1 0", "CALL g 3 1"}}));

// Heads in the branches of one #if group, one body after it: each
// branch's build compiles the body with its own head, so the first
// branch's head is appended again before the body and each other head
// after it with a copy of its entries.
INSTANTIATE_TEST_SUITE_P(
    AlternativeHeads, OwnerTable,
    ::testing::Values(
        Case{"each branch opens the body of its own head",
             "#if UTF8\nint main(int argc, char **argv){\n#else\n"
             "int wmain(int argc, wchar_t **wargv){\n  char **argv;\n#endif\n  run(argv);\n}\n",
             {"DEFN main 2 0", "DEFN wmain 4 0", "DEFN main 2 0", "CALL run 7 1", "DEFN wmain 4 0",
              "CALL run 7 1"}},
        Case{"each branch ends with its own head, the body after the group",
             "#ifndef DEBUG\nint __r(int a)\n#else\nint r(int a, const char *f)\n#endif\n"
             "{\n  g();\n}\n",
             {"DEFN __r 2 0", "DEFN r 4 0", "DEFN __r 2 0", "CALL g 7 1", "DEFN r 4 0",
              "CALL g 7 1"}},
        Case{"an ANSI head and a K&R head of one name",
             "#ifdef __STDC__\nint f(int a)\n#else\nint f(a)\nint a;\n#endif\n{\n  g(a);\n}\n",
             {"DEFN f 2 0", "DEFN f 4 0", "CALL g 8 1"}},
        Case{"a branch that ends one body and opens another",
             "void f(void)\n{\n#ifdef X\n  a();\n}\nvoid g(void)\n{\n  b();\n#else\n  c();\n"
             "#endif\n  d();\n}\n",
             {"DEFN f 1 0", "CALL a 4 1", "DEFN g 6 0", "CALL b 8 1", "DEFN f 1 0", "CALL c 10 1",
              "DEFN g 6 0", "CALL d 12 1"}},
        Case{"near miss: a head in the first branch alone, and whole definitions",
             "#if A\nint f(void)\n#else\n#endif\n{\n  g();\n}\n"
             "#ifdef B\nint h(void) { k(); }\n#else\nint h2(void) { m(); }\n#endif\n",
             {"DEFN f 2 0", "CALL g 6 1", "DEFN h 9 0", "CALL k 9 1", "DEFN h2 11 0",
              "CALL m 11 1"}}));

INSTANTIATE_TEST_SUITE_P(
    Calls, OwnerTable,
    ::testing::Values(
        Case{"member calls",
             body("  p->fn(1);\n  s.fn(2);\n  p -> fn (3);\n  a.b.end(4);\n  q->\n    fn(5);\n"),
             {"DEFN m 1 0", "CALL fn 3 1 member", "CALL fn 4 1 member", "CALL fn 5 1 member",
              "CALL end 6 1 member", "CALL fn 8 1 member"}},
        Case{"near miss: a number, a designator and a variadic head",
             "void v(int a, ...)\n{\n  g(1);\n  x = 1.5; h(2);\n  struct s y = { .x = k(3) };\n"
             "  z = p->n + e(4);\n}\n",
             {"DEFN v 1 0", "CALL g 3 1", "CALL h 4 1", "CALL k 5 1", "CALL e 6 1"}},
        Case{"a macro defined after a function of its name, until #undef",
             "static int prec(int t)\n{\n  return t;\n}\nint a(void)\n{\n  return prec(1);\n}\n"
             "#define prec(t) table[t]\nint b(void)\n{\n  return prec(2);\n}\n#undef prec\n"
             "int c(void)\n{\n  return prec(3);\n}\n",
             {"DEFN prec 1 0", "DEFN a 5 0", "CALL prec 7 1", "MACRO prec 9 0", "DEFN b 10 0",
              "CALL prec 12 1 macro", "DEFN c 15 0", "CALL prec 17 1"}},
        Case{"near miss: a macro no earlier function of the file is named as",
             "#define M(x) (x)\nint a(void)\n{\n  return M(1);\n}\n#define a(x) x\n",
             {"MACRO M 1 0", "DEFN a 2 0", "CALL M 4 1", "MACRO a 6 0"}},
        Case{"a name carried over blank and comment lines",
             body("  x = f\n\n  (1);\n  y = g /* c, d */\n  // e, f\n  (2);\n"
                  "  z = h /* one,\n  two */ (3);\n  w = a/**/b(4);\n"),
             {"DEFN m 1 0", "CALL f 3 1", "CALL g 6 1", "CALL h 9 1", "CALL b 11 1"}},
        Case{"near miss: a statement ended before the parenthesis",
             body("  x = f;\n\n  (1);\n  g\n  (2);\n"),
             {"DEFN m 1 0", "CALL g 6 1"}},
        Case{"keywords of C23 and of the compilers",
             body("  __asm__ __volatile (\"nop\");\n  x = (__const int) y;\n  b = bool(1);\n"
                  "  _BitInt(8) v;\n  t = true(); f = false(); n = nullptr(); constexpr(1);\n"
                  "  __signed__(2); __int128(3); _Float128(4); __auto_type(5);\n"),
             {"DEFN m 1 0"}},
        Case{"near miss: names that only look like keywords",
             body("  booleans(1);\n  True(2);\n  __volatile_x(3);\n"),
             {"DEFN m 1 0", "CALL booleans 3 1", "CALL True 4 1", "CALL __volatile_x 5 1"}}));

// The trees of a whole program: what each function calls.
std::vector<std::string> logical_tree(const std::vector<std::pair<std::string, std::string>>& files,
                                      std::vector<std::string>* physical = nullptr,
                                      bool refs = false) {
  analyser::TreeLists lists;
  testing_support::analyse_files(files, lists, true, false, refs);
  // The physical list holds the entries in file order, and is described only for a caller that
  // passes somewhere to put it.
  if (physical != nullptr) *physical = testing_support::describe(lists.physical_head);
  // The logical list is the same data as a call tree, where a called function's own calls follow
  // the call one level deeper.
  return testing_support::describe(lists.logical_head);
}

class Owners : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test has a directory object of its own that
  // outlives its body.
  testing_support::ScratchDir dir;
};

TEST_F(Owners, NothingIsChargedToAFunctionOfAnotherFile) {
  // b.c begins with a macro, braces that are no body and a head the rules
  // cannot read: nothing of it goes to a.c's last function.
  std::vector<std::string> physical;
  auto logical = logical_tree(
      {{"a.c", "int main(void)\n{\n  last();\n}\nvoid last(void)\n{\n  done();\n}\n"},
       {"b.c",
        "#define B(x) (x)\nstruct s {\n  FIELD(x);\n};\nstatic int t[] = { A(1) };\nYY_DECL\n"
        "{\n  lex();\n}\n"}},
      &physical);
  EXPECT_EQ(physical, (Entries{"DEFN main 1 0", "CALL last 3 1", "DEFN last 5 0", "CALL done 7 1",
                               "MACRO B 1 0", "DEFN YY_DECL 6 0", "CALL lex 8 1"}));
  EXPECT_EQ(logical, (Entries{"DEFN main 1 0", "CALL last 3 1", "CALL done 7 2"}));
}

TEST_F(Owners, AFunctionInTwoBranchesIsOneWithTheCallsOfBoth) {
  std::vector<std::string> physical;
  auto logical = logical_tree({{"a.c",
                                "#ifdef A\nint f(void)\n{\n  a();\n}\n#else\nint f(void)\n{\n"
                                "  b();\n}\n#endif\nint main(void)\n{\n  f();\n}\n"}},
                              &physical);
  EXPECT_EQ(physical,
            (Entries{"DEFN f 2 0", "CALL a 4 1", "CALL b 9 1", "DEFN main 12 0", "CALL f 14 1"}));
  // Both calls appear under f at level 2, whichever branch a build would take.
  EXPECT_EQ(logical, (Entries{"DEFN main 12 0", "CALL f 14 1", "CALL a 4 2", "CALL b 9 2"}));
}

TEST_F(Owners, AlternativeHeadsShareTheBodyAfterTheirGroup) {
  std::vector<std::string> physical;
  auto logical = logical_tree({{"shell.c",
                                "#if UTF8\nint main(int argc, char **argv){\n#else\n"
                                "int wmain(int argc, wchar_t **wargv){\n#endif\n  run();\n}\n"
                                "void run(void)\n{\n  done();\n}\n"}},
                              &physical);
  EXPECT_EQ(physical, (Entries{"DEFN main 2 0", "CALL run 6 1", "DEFN wmain 4 0", "CALL run 6 1",
                               "DEFN run 8 0", "CALL done 10 1"}));
  // The tree starts from main and nothing calls wmain, so the shared body is shown once, with
  // done() from run below it.
  EXPECT_EQ(logical, (Entries{"DEFN main 2 0", "CALL run 6 1", "CALL done 10 2"}));
}

TEST_F(Owners, AMemberCallOrAHidingMacroIsALeaf) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.c",
       "static int fn(int x)\n{\n  inner();\n}\nstatic void my_get(void)\n{\n}\n"
       "static const struct ops o = { .get = my_get };\n#define fn(x) (x)\n"
       "int main(void)\n{\n  p->fn(1);\n  use(&o);\n  fn(2);\n}\n"}};
  EXPECT_EQ(logical_tree(files), (Entries{"DEFN main 10 0", "CALL fn 12 1 member", "CALL use 13 1",
                                          "CALL fn 14 1 macro"}));
  // With /REFS the table still names its functions.
  std::vector<std::string> physical;
  // Only the physical list matters in this second run, so the returned tree is dropped.
  logical_tree(files, &physical, true);
  EXPECT_EQ(physical, (Entries{"DEFN fn 1 0", "CALL inner 3 1", "DEFN my_get 5 0", "MACRO fn 9 0",
                               "DEFN main 10 0", "CALL fn 12 1 member", "CALL use 13 1",
                               "REF my_get 13 1", "CALL fn 14 1 macro"}));
}

}  // namespace
