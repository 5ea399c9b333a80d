// The scanner's lexical rules, one snippet each with the entries it gives
// and its near misses: a long line is one line (comments, literals and
// names across column 133), a directive's braces are no nesting, #if
// branches that leave different depths, NUL bytes as blanks, and lines of
// any length.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scan/scanner.h"
#include "entry_table.h"
#include "test_support.h"

namespace {

using entry_table::body;
using entry_table::Case;
using entry_table::Entries;

// `head` followed by blanks up to column `column` (1 for the first), then
// `tail` from there.
std::string from_column(const std::string& head, int column, const std::string& tail) {
  // The padding is the column less one less the head's length: "  a();" has 6 characters, so
  // column 133 needs 126 blanks and the tail's first character is the 133rd. The head must fit
  // before the column, since a longer one wraps the unsigned subtraction round to a huge length
  // and std::string throws.
  return head + std::string(static_cast<size_t>(column - 1) - head.size(), ' ') + tail;
}

std::string with_nul(const std::string& before, const std::string& after) {
  // The NUL is built as a one-character string because "\0" added as a literal reads as an empty C
  // string and would add nothing.
  return before + std::string(1, '\0') + after;
}

class LexicalTable : public entry_table::CaseTable {};

TEST_P(LexicalTable, RecordsTheseEntries) {
  const Case& c = GetParam();
  // A row whose last field is true is scanned with references recorded, as file t.c; that is where
  // the REF entries come from.
  Entries got = c.refs ? testing_support::scan_with_references({{"t.c", c.text}})
                       : testing_support::scan_text(c.text);
  // Whole lists are compared, so an extra entry or a changed order fails a row just as a wrong
  // line number does.
  EXPECT_EQ(got, c.expected) << c.what;
}

const std::string CLEANUP = "void cleanup(void)\n{\n}\n";

INSTANTIATE_TEST_SUITE_P(
    LongLines, LexicalTable,
    ::testing::Values(
        Case{"a comment opener on columns 133-134",
             body(from_column("  a();", 133, "/* g(); */ h();") + "\n"),
             {"DEFN m 1 0", "CALL a 3 1", "CALL h 3 1"}},
        Case{"a comment closer on columns 133-134",
             body("  /* a();" + from_column("", 124, "*/ h(1);") + "\n  k();\n"),
             {"DEFN m 1 0", "CALL h 3 1", "CALL k 4 1"}},
        Case{"a line comment opener on columns 133-134",
             body(from_column("  a();", 133, "// g();") + "\n  k();\n"),
             {"DEFN m 1 0", "CALL a 3 1", "CALL k 4 1"}},
        Case{"a string with braces past column 133",
             body(from_column("  s(\"", 125, "{ { { {\", 1);") + "\n  k();\n"),
             {"DEFN m 1 0", "CALL s 3 1", "CALL k 4 1"}},
        Case{"a character constant across column 133",
             body(from_column("  c = ", 133, "'{'; k();") + "\n"),
             {"DEFN m 1 0", "CALL k 3 1"}},
        Case{"a name across column 133 and the lines after it",
             body(from_column("  x = 1;", 130, "long_name(1);") + "\n  k();\n"),
             {"DEFN m 1 0", "CALL long_name 3 1", "CALL k 4 1"}},
        Case{"a referenced name across column 133",
             CLEANUP + body(from_column("  atexit(", 130, "cleanup);") + "\n"),
             {"DEFN cleanup 1 0", "DEFN m 4 0", "REF cleanup 6 1"},
             true},
        Case{"a name whose ( starts column 134 is a call only",
             CLEANUP + body(from_column("  x = ", 127, "cleanup(1);") + "\n"),
             {"DEFN cleanup 1 0", "DEFN m 4 0", "CALL cleanup 6 1"},
             true},
        Case{"near miss: the same lines short",
             CLEANUP + body("  atexit(cleanup);\n  x = cleanup(1);\n"),
             {"DEFN cleanup 1 0", "DEFN m 4 0", "REF cleanup 6 1", "CALL cleanup 7 1"},
             true},
        Case{"a definition's head after a long line keeps its line",
             from_column("int x;", 300, "/* wide */") + "\nint f(void)\n{\n  g();\n}\n",
             {"DEFN f 2 0", "CALL g 4 1"}},
        Case{"a string spliced over two lines by a backslash",
             body("  s(\"one {\\\n two } {\");\n  k();\n"),
             {"DEFN m 1 0", "CALL s 3 1", "CALL k 5 1"}},
        Case{"a line comment spliced to the next line",
             body("  a(); // one \\\n  g();\n  k();\n"),
             {"DEFN m 1 0", "CALL a 3 1", "CALL k 5 1"}}));

// While a directive is being read, scan_line leaves brace_depth and linkage_blocks alone. If the
// "{" of OPEN counted, f's own brace would be found at depth 1 and f would not be a definition.
// Function-like macros get a MACRO entry and object-like ones none, and a call in the replacement
// text, such as puts, is not recorded.
INSTANTIATE_TEST_SUITE_P(
    Directives, LexicalTable,
    ::testing::Values(
        Case{"object-like macros that open and close a brace",
             "#define OPEN {\n#define CLOSE }\nint f(void)\n{\n  g();\n}\nint h(void) { k(); }\n",
             {"DEFN f 3 0", "CALL g 5 1", "DEFN h 7 0", "CALL k 7 1"}},
        Case{"function-like macros, one opens a brace another closes",
             "#define BEGIN(x) if (x) {\n#define END(x) } x;\nint f(void)\n{\n  BEGIN(1)\n  g();\n"
             "  END(2)\n}\nint h(void) { k(); }\n",
             {"MACRO BEGIN 1 0", "MACRO END 2 0", "DEFN f 3 0", "CALL BEGIN 5 1", "CALL g 6 1",
              "CALL END 7 1", "DEFN h 9 0", "CALL k 9 1"}},
        Case{"continuation lines with a brace in a long string",
             "#define SHOW(x) \\\n  do { \\\n" + from_column("    puts(\"", 125, "{ {\"); \\\n") +
                 "    x;\n\nint f(void) { g(); }\n",
             {"MACRO SHOW 1 0", "DEFN f 6 0", "CALL g 6 1"}},
        Case{"a comment over lines inside a macro's replacement text",
             "#define F(x) ({ \\\n  /* one\n   two */ \\\n  g(x); \\\n  })\nint f(void) { h(); }\n",
             {"MACRO F 1 0", "DEFN f 6 0", "CALL h 6 1"}},
        Case{"a macro's braces inside a block of linkage",
             "#ifdef __cplusplus\nextern \"C\" {\n#endif\n#define TABLE(t) int t[] = { 1 }\n"
             "int f(void) { g(); }\n#ifdef __cplusplus\n}\n#endif\nint h(void) { k(); }\n",
             {"MACRO TABLE 4 0", "DEFN f 5 0", "CALL g 5 1", "DEFN h 9 0", "CALL k 9 1"}},
        Case{"a brace in the text of another directive",
             "#error no { here\n#pragma x }\nint f(void) { g(); }\n",
             {"DEFN f 3 0", "CALL g 3 1"}},
        Case{"near miss: a balanced macro body",
             "#define F(x) do { g(x); } while (0)\nint f(void)\n{\n  F(1);\n}\n",
             {"MACRO F 1 0", "DEFN f 2 0", "CALL F 4 1"}}));

// Calls of both branches are recorded, but the depth must follow one reading of them. In the first
// row, counting both "if" braces gives 1, 2, 3, then 2 and 1 after the two closers, so g would sit
// inside f. In the third row that same count ends at 0, because h has one closer too many to make
// up for it; a balanced end of file therefore does not prove the reading right.
INSTANTIATE_TEST_SUITE_P(
    Branches, LexicalTable,
    ::testing::Values(
        Case{"each branch opens a brace: the first branch's reading",
             "int f(void)\n{\n#ifdef A\n  if (x) {\n    a();\n#else\n  if (y) {\n    b();\n"
             "#endif\n  }\n}\nint g(void) { c(); }\n",
             {"DEFN f 1 0", "CALL a 5 1", "CALL b 8 1", "DEFN g 12 0", "CALL c 12 1"}},
        Case{"a brace opened in #else, closed under a later #ifndef",
             "int f(void)\n{\n#ifdef S\n  if (x)\n#else\n  if (x) {\n    a();\n#endif\n"
             "    b();\n#ifndef S\n  }\n#endif\n}\nint g(void) { c(); }\n",
             {"DEFN f 1 0", "CALL a 7 1", "CALL b 9 1", "DEFN g 14 0", "CALL c 14 1"}},
        Case{"each group taking the branch that moves the depth most, where every branch "
             "counted balances too but hides g and h inside f",
             "int f(void)\n{\n#ifdef S\n  if (x)\n#else\n  if (x) {\n#endif\n    a();\n"
             "#ifndef S\n  }\n#endif\n#ifdef T\n  if (y) {\n#else\n  if (z) {\n#endif\n"
             "    b();\n  }\n}\nint g(void) { c(); }\nint h(void)\n{\n  if (q) {\n#ifdef U\n"
             "  }\n#else\n  }\n#endif\n}\n",
             {"DEFN f 1 0", "CALL a 8 1", "CALL b 17 1", "DEFN g 20 0", "CALL c 20 1",
              "DEFN h 21 0"}},
        Case{
            "the #else branch alone balances: the other branch",
            "#if A\nint f(void) {\n  a();\n#else\nint f(void) {\n  b();\n}\n#endif\n"
            "int g(void) { c(); }\n",
            {"DEFN f 2 0", "CALL a 3 1", "DEFN f 5 0", "CALL b 6 1", "DEFN g 9 0", "CALL c 9 1"}}));

INSTANTIATE_TEST_SUITE_P(
    Bytes, LexicalTable,
    ::testing::Values(Case{"a NUL byte between two calls",
                           body(with_nul("  a();", " b();") + "\n"),
                           {"DEFN m 1 0", "CALL a 3 1", "CALL b 3 1"}},
                      Case{"a NUL byte inside a comment",
                           body(with_nul("  /* x", " */ b();") + "\n"),
                           {"DEFN m 1 0", "CALL b 3 1"}},
                      Case{"a NUL byte ends a name as a blank does",
                           body(with_nul("  ab", "cd();") + "\n"),
                           {"DEFN m 1 0", "CALL cd 3 1"}},
                      Case{"a generated table of 40,000 characters on one line",
                           "static const int t[] = {" + std::string(40000, '1') +
                               "};\nint f(void) { g(); }\n",
                           {"DEFN f 2 0", "CALL g 2 1"}}));

// 38 KB of initializer over 170 lines, each longer than what was left of
// the read window at its end: every line whole, at its own line number.
TEST(LexicalLines, LongLinesAcrossTheReadWindow) {
  testing_support::ScratchDir dir;
  std::string text = "static const char *t[] = {\n";
  // Each row is 226 characters and a newline, so 170 of them make 38,590 bytes. The "{" stands
  // just before the closing quote: if a row were cut and the string state lost, the brace would
  // count as nesting and hide f.
  for (int i = 0; i < 170; ++i) text += "  \"" + std::string(220, 'x') + "{\",\n";
  text += "};\nint f(void)\n{\n  g();\n}\n";
  EXPECT_EQ(testing_support::scan_text(text), (Entries{"DEFN f 173 0", "CALL g 175 1"}));
}

}  // namespace
