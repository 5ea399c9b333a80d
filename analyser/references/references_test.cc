// References (/REFS): a table of snippets and the Physical Tree entries
// each gives with references followed (the kinds of reference, and the
// names that are not references), a two-file program of tables (its
// entries, the Logical Tree through it, a table of the caller's own file
// first) and a reference that closes a recursion. Bad input in a whole
// run is in whole_run_test.cc.
#include "references/references.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::describe;
using testing_support::scan_with_references;
using Entries = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// One row of the table tests: a C snippet and the list of entries its scan must give. The three
// suites below supply the rows, gtest hands them one at a time to RecordsTheseEntries, and the two
// lists are compared whole. A missing entry, an extra one or two in the wrong order therefore
// fails the row, which is how a row can also prove that a name gives nothing.
struct Case {
  // Shown when the row fails. It holds a bare pointer, so give it a string literal or other text
  // that outlives the test run.
  const char* what;
  std::string text;
  Entries expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Without
// it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ReferenceTable : public ::testing::TestWithParam<Case> {
 protected:
  // Made before a row's test body and destroyed after it, since gtest builds a new fixture object
  // for each parameter.
  testing_support::ScratchDir dir;
};

// The snippet is scanned as the only file, so its entries carry no "@" file suffix, unlike those
// of the two-file test further down.
TEST_P(ReferenceTable, RecordsTheseEntries) {
  const Case& c = GetParam();
  EXPECT_EQ(scan_with_references({{"t.c", c.text}}), c.expected) << c.what;
}

// Two functions to refer to, then m() on line 3 with the given body lines
// from line 5.
std::string with_body(const std::string& lines) {
  // The closing brace is appended directly, so `lines` must end with a newline. Without it the
  // brace would join the last line, and after a "//" comment, as in the row on comments and
  // strings, it would be swallowed and m() would never close. A line added to this head would
  // shift the line numbers expected by the rows built on it.
  return "int f(int a) { return a; }\nint g(int a) { return a; }\n"
         "void m(void)\n{\n" +
         lines + "}\n";
}

const Entries F_G_M = {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 3 0"};

// Appending is enough because m is the last definition in with_body's text, so whatever its body
// gives follows "DEFN m 3 0". The first list is taken by value, which leaves the shared F_G_M
// unchanged.
Entries plus(Entries entries, const Entries& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

INSTANTIATE_TEST_SUITE_P(
    Uses, ReferenceTable,
    ::testing::Values(
        Case{"an argument", with_body("  atexit(f);\n"), plus(F_G_M, {"REF f 5 1"})},
        Case{"an address", with_body("  run(&f, 1);\n"),
             plus(F_G_M, {"CALL run 5 1", "REF f 5 1"})},
        Case{"an assignment to a member", with_body("  s->read = f;\n  s.write = g;\n"),
             plus(F_G_M, {"REF f 5 1", "REF g 6 1"})},
        Case{"body order among calls on one line", with_body("  a(f); b(); c(g);\n"),
             plus(F_G_M, {"CALL a 5 1", "REF f 5 1", "CALL b 5 1", "CALL c 5 1", "REF g 5 1"})},
        Case{"a return, a cast, a choice",
             with_body("  if (x) return f;\n  p = (void *)g;\n  q = x ? f : g;\n"),
             plus(F_G_M, {"REF f 5 1", "REF g 6 1", "REF f 7 1", "REF g 7 1"})},
        Case{"a local table in a body",
             with_body("  static const struct r t[] = {{\"f\", f}, {\"g\", g}, {0, 0}};\n"),
             plus(F_G_M, {"REF f 5 1", "REF g 5 1"})},
        Case{"a function-like macro's body, at each use of the macro",
             "int f(int a) { return a; }\n#define CALLBACK(x) hook(x, f)\n"
             "void m(void) { CALLBACK(1); g = CALLBACK; }\n",
             {"DEFN f 1 0", "MACRO CALLBACK 2 0", "DEFN m 3 0", "CALL CALLBACK 3 1", "REF f 3 1",
              "REF CALLBACK 3 1", "REF f 3 1"}},
        Case{"a call in a macro's body, where the scanner records none, through macros",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "#define OPEN(x) f(x) + INNER(x)\n#define INNER(x) g(OPEN(x))\n"
             "void m(void) { OPEN(1); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "MACRO OPEN 3 0", "MACRO INNER 4 0", "DEFN m 5 0",
              "CALL OPEN 5 1", "REF f 5 1", "REF g 5 1"}},
        Case{"a macro's body on a continued line",
             "int f(int a) { return a; }\n#define CB(x) \\\n  (x + f)\nvoid m(void) { CB(2); }\n",
             {"DEFN f 1 0", "MACRO CB 2 0", "DEFN m 4 0", "CALL CB 4 1", "REF f 4 1"}},
        Case{"a name defined later in the file",
             "void m(void)\n{\n  atexit(late);\n}\nvoid late(void) {}\n",
             {"DEFN m 1 0", "REF late 3 1", "DEFN late 5 0"}}));

INSTANTIATE_TEST_SUITE_P(
    NotReferences, ReferenceTable,
    ::testing::Values(
        Case{"declarations of variables and pointers",
             with_body("  int (*f)(const void *, const void *);\n  struct s *g;\n"
                       "  unsigned f;\n"),
             F_G_M},
        Case{"a local hides a function to the end of its own block only",
             with_body("  {\n    int f = 1;\n    x = f;\n  }\n  y = f;\n"),
             plus(F_G_M, {"REF f 9 1"})},
        Case{"a member of a struct declared in a body hides nothing",
             with_body("  struct { int (*f)(int); } s;\n  s.f = f;\n  x = s;\n"),
             plus(F_G_M, {"REF f 6 1"})},
        Case{"names pasted at a use in a body, and an object-like macro naming a table",
             "#define COLUMN(n) row_##n##_table\n#define ROWS row_cpu_table\n"
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "static int (*row_cpu_table[])(int) = { f };\nstatic int (*t2[])(int) = { g };\n"
             "void m(void)\n{\n  use(COLUMN(cpu));\n  x = ROWS;\n}\n",
             {"MACRO COLUMN 1 0", "DEFN f 3 0", "DEFN g 4 0", "DEFN m 7 0", "CALL use 9 1",
              "CALL COLUMN 9 1", "REF f 9 1", "REF f 10 1"}},
        Case{"functions generated by a file-scope use of a macro that pastes their names",
             "#define GEN(name, cmp) \\\n  int name##_find(int a) { return cmp(a, 1); } \\\n"
             "  int name##_first(int a) { return name##_find(a); }\n"
             "int by_key(int a, int b) { return a - b; }\nGEN(tree, by_key)\n"
             "void m(void)\n{\n  tree_first(2);\n}\n",
             {"MACRO GEN 1 0", "DEFN by_key 4 0", "DEFN tree_find 5 0", "CALL by_key 5 1",
              "DEFN tree_first 5 0", "CALL tree_find 5 1", "DEFN m 6 0", "CALL tree_first 8 1"}},
        Case{"a K&R-style body",
             "int f(int a) { return a; }\nint old(a)\nint a;\n{\n  return f;\n}\n",
             {"DEFN f 1 0", "DEFN old 2 0", "REF f 5 1"}},
        Case{"a local variable of a function's name, used later",
             with_body("  int g = 0;\n  x = g;\n  y = f;\n"), plus(F_G_M, {"REF f 7 1"})},
        Case{"parameters",
             "int f(int a) { return a; }\nint m(int (*f)(int), int g) { return 0; }\n",
             {"DEFN f 1 0", "DEFN m 2 0"}},
        Case{"members after . and ->", with_body("  x = s.f + p->g;\n"), F_G_M},
        Case{"labels and gotos", with_body("f:\n  goto g;\n  switch (x) { case f: break; }\n"),
             plus(F_G_M, {"LABEL f 5 1", "GOTO g 6 1"})},
        Case{"names no source defines", with_body("  x = y + count;\n  atexit(cleanup);\n"), F_G_M},
        Case{"comments and strings", with_body("  /* f */ puts(\"g\"); // f\n"), F_G_M},
        Case{"a macro's parameter",
             "int f(int a) { return a; }\n#define M(f) (f + 1)\n",
             {"DEFN f 1 0", "MACRO M 2 0"}},
        Case{"an object-like macro", "int f(int a) { return a; }\n#define M f\n", {"DEFN f 1 0"}},
        Case{"a directive in a body", with_body("#ifdef f\n  x = 1;\n#endif\n"), F_G_M},
        Case{"declarations at file scope",
             "int f(int a) { return a; }\nstruct ops { int (*f)(int); };\nenum { g = 1 };\n",
             {"DEFN f 1 0"}}));

// Using a table refers to the functions in its initializer, at the line of the use and in
// initializer order, going into a named table where it stands. With ta = { tb, f } and tb = { ta,
// g }, use(ta) enters tb, skips ta as already entered, gives g, then returns for f; use(tb) gives
// f, then g. The once-per-body rule goes by table, not by function: a second use(all) adds only
// its CALL, while use(tb) repeats both functions after use(ta).
INSTANTIATE_TEST_SUITE_P(
    Tables, ReferenceTable,
    ::testing::Values(
        Case{"pairs in nested braces, used as an argument",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "static const struct reg funcs[] = {\n  {\"f\", f},\n  {\"g\", g},\n"
             "  {NULL, NULL}\n};\nvoid m(void)\n{\n  set_funcs(L, funcs, 0);\n}\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 8 0", "CALL set_funcs 10 1", "REF f 10 1",
              "REF g 10 1"}},
        Case{"designated initializers, a use by address",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "struct ops my_ops = { .open = f, .close = g, .name = \"x\" };\n"
             "void m(void) { install(&my_ops); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 4 0", "CALL install 4 1", "REF f 4 1",
              "REF g 4 1"}},
        Case{"a table whose type is defined in its declaration",
             "int f(int a) { return a; }\n"
             "static const struct cmd { const char *n; int (*run)(int); } cmds[] = {\n"
             "  {\"f\", f} };\nvoid m(void) { use(cmds); }\n",
             {"DEFN f 1 0", "DEFN m 4 0", "CALL use 4 1", "REF f 4 1"}},
        Case{"one function as the initializer",
             "int f(int a) { return a; }\nstatic int (*hook)(int) = f;\n"
             "void m(void) { x = hook; }\n",
             {"DEFN f 1 0", "DEFN m 3 0", "REF f 3 1"}},
        Case{"a table of tables, each function once, once per body",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "static const fn one[] = { f, g, f };\nstatic const fn *all[] = { one, g };\n"
             "void m(void) { use(all); use(all); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 5 0", "CALL use 5 1", "REF f 5 1", "REF g 5 1",
              "CALL use 5 1"}},
        Case{"tables that name each other",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "extern const void *tb[];\nconst void *ta[] = { tb, f };\n"
             "const void *tb[] = { ta, g };\nvoid m(void) { use(ta); use(tb); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 6 0", "CALL use 6 1", "REF g 6 1", "REF f 6 1",
              "CALL use 6 1", "REF f 6 1", "REF g 6 1"}},
        Case{"a table in both branches of an #if holds the names of both",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n#ifdef SMALL\n"
             "static const fn t[] = { f };\n#else\nstatic const fn t[] = { g, f };\n"
             "#endif\nvoid m(void) { use(t); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 8 0", "CALL use 8 1", "REF f 8 1", "REF g 8 1"}},
        Case{"punctuation in comments and strings at file scope",
             "/* one = two, three; 'x */\nint f(int a) { return a; }\n"
             "// a = b\nstatic const struct r t[] = { {\"a;b\", f}, {\"=\", 0} };\n"
             "char c = ';';\nvoid m(void) { use(t); }\n",
             {"DEFN f 2 0", "DEFN m 6 0", "CALL use 6 1", "REF f 6 1"}},
        Case{"a call through a pointer initialised at file scope reaches its function",
             "int f(int a) { return a; }\nstatic int (*hook)(int x) = f;\n"
             "void m(void) { hook(1); }\n",
             {"DEFN f 1 0", "DEFN m 3 0", "CALL hook 3 1", "REF f 3 1"}},
        Case{"several declarators, each with its own initializer",
             "int f(int a) { return a; }\nint g(int a) { return a; }\n"
             "void (*P)(void) = f, (*Q)(void) = g;\nvoid m(void) { P(); x = Q; }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN m 4 0", "CALL P 4 1", "REF f 4 1", "REF g 4 1"}},
        Case{"a table with directives inside keeps every branch",
             "int f(int a) { return a; }\nint g(int a) { return a; }\nint h(int a) { return a; }\n"
             "static int (*t[])(int) = { f,\n#if X\n  g,\n#endif\n  h };\n"
             "void m(void) { use(t); }\n",
             {"DEFN f 1 0", "DEFN g 2 0", "DEFN h 3 0", "DEFN m 9 0", "CALL use 9 1", "REF f 9 1",
              "REF g 9 1", "REF h 9 1"}}));

// For tests that need several files or the Logical Tree, which a row of Case cannot express.
class References : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;
};

// Two files with a table each of the same name: a use takes its own
// file's table; a table of the other file serves where the file has none.
const Files TWO_FILES = {{"main.c",
                          "static const cmd commands[] = { {\"a\", cmd_a}, {\"b\", cmd_b} };\n"
                          "int main(void)\n{\n  dispatch(commands);\n  run(handlers);\n}\n"
                          "int cmd_a(void) { return 0; }\n"},
                         {"other.c",
                          "static const cmd commands[] = { {\"c\", cmd_c} };\n"
                          "const fn handlers[] = { cmd_c, cmd_b };\n"
                          "int cmd_b(void) { return 1; }\nint cmd_c(void) { return help(); }\n"
                          "int help(void) { return 2; }\n"}};

// Analyses the same two files three times: for the Physical Tree, for the Logical Tree with
// references, and for the Logical Tree without them.
TEST_F(References, TwoFileTablesEntriesAndTree) {
  // "@0" and "@1" are positions in TWO_FILES, so reordering the files changes these strings. The
  // table handlers lists cmd_c before cmd_b, and the references keep that order. A REF carries the
  // file of its use, so cmd_b, defined in other.c, is "@0" here and its DEFN is "@1".
  EXPECT_EQ(
      scan_with_references(TWO_FILES),
      (Entries{"DEFN main 2 0 @0", "CALL dispatch 4 1 @0", "REF cmd_a 4 1 @0", "REF cmd_b 4 1 @0",
               "CALL run 5 1 @0", "REF cmd_c 5 1 @0", "REF cmd_b 5 1 @0", "DEFN cmd_a 7 0 @0",
               "DEFN cmd_b 3 0 @1", "DEFN cmd_c 4 0 @1", "CALL help 4 1 @1", "DEFN help 5 0 @1"}));
  analyser::TreeLists lists;
  testing_support::analyse_files(TWO_FILES, lists, true, false, true);
  EXPECT_EQ(describe(lists.logical_head),
            (Entries{"DEFN main 2 0", "CALL dispatch 4 1", "REF cmd_a 4 1", "REF cmd_b 4 1",
                     "CALL run 5 1", "REF cmd_c 5 1", "CALL help 4 2", "REF cmd_b 5 1"}));
  // Without the switch nothing changes.
  analyser::TreeLists plain;
  // Separate lists keep this tree apart from the one built above.
  testing_support::analyse_files(TWO_FILES, plain);
  // The call to help goes too, not only the REF entries, because main reaches it solely through
  // the reference to cmd_c.
  EXPECT_EQ(describe(plain.logical_head),
            (Entries{"DEFN main 2 0", "CALL dispatch 4 1", "CALL run 5 1"}));
}

// Covers a function that passes itself on, and a longer loop from main through walk and done back
// to main.
TEST_F(References, ReferenceClosingARecursionIsRecur) {
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"r.c",
        "int main(void)\n{\n  walk(0);\n}\nint walk(int n)\n{\n  each(n, walk);\n"
        "  atexit(done);\n}\nvoid done(void) { on_exit_do(main); }\n"}},
      lists, true, false, true);
  EXPECT_EQ(describe(lists.logical_head),
            (Entries{"DEFN main 1 0", "CALL walk 3 1", "CALL each 7 2", "RECUR walk 7 2",
                     "REF done 8 2", "CALL on_exit_do 10 3", "RECUR main 10 3"}));
}

}  // namespace
