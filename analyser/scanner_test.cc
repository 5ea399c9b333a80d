// The scanner: a table of source texts and the Physical Tree entries each
// gives, then line pieces, real line counts, odd bytes, binary and large
// files, braces across conditional branches, unmatched braces and the
// memory budget.
#include "scanner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "core_tally.h"
#include "test_support.h"

namespace {

using testing_support::scan_text;
using Entries = std::vector<std::string>;

// One row of the table: `text` is a whole source file and `expected` the entries it must give, in
// order. An entry reads kind, name, line and a last number, which in these tables is 0 for DEFN
// and MACRO and 1 for CALL, GOTO and LABEL.
struct Case {
  const char* what;
  std::string text;
  Entries expected;
};

// Wraps body lines in a definition of m() whose head is on line 1.
std::string body(const std::string& lines) {
  return "void m(void)\n{\n" + lines + "}\n";
}

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// Case; without it a parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// GoogleTest builds a new fixture object for each row, so no two rows share a ScratchDir.
class ScannerTable : public ::testing::TestWithParam<Case> {
 protected:
  testing_support::ScratchDir dir;
};

TEST_P(ScannerTable, RecordsTheseEntries) {
  const Case& c = GetParam();
  // The vectors are compared whole: a missing entry, an extra one or a changed order fails the
  // row, and an empty `expected` demands that nothing is recorded.
  EXPECT_EQ(scan_text(c.text), c.expected) << c.what;
}

// 40 characters, 26 small letters and A to N. The 33rd is G, so a call with the full name is
// expected as the seven letters after it, HIJKLMN, while the first 32 characters, ending in F,
// come through unchanged.
const std::string LONG_NAME = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

// These rows pin down how a head is told from a prototype or a call by its text alone. A CR
// matters only after the closing parenthesis: inside the parameter list it does not hide the ";"
// that makes a prototype, but between ")" and ";" it ends the look-ahead, and f counts as a
// definition.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ScannerTable,
    ::testing::Values(
        Case{"prototype at file level", "int f(int a);\n", {}},
        Case{"head then brace line", "int f(int a)\n{\n}\n", {"DEFN f 1 0"}},
        Case{"no type word", "f(a, b)\n{\n}\n", {"DEFN f 1 0"}},
        Case{"one-line definition",
             "int f(void) { return g(1); }\n",
             {"DEFN f 1 0", "CALL g 1 1"}},
        Case{"a semicolon in a comment is not blanked",
             "/* ; */ f(a) { g(); }\n",
             {"CALL f 1 1", "CALL g 1 1"}},
        Case{"string with brace inside a one-line body",
             "void f(void) { g(\"}\"); }\n",
             {"DEFN f 1 0", "CALL g 1 1"}},
        Case{"extern is a type word", "extern f();\n", {}},
        Case{"prototype over two lines, LF",
             "int f(int a,\n      int b);\n", {}},
        Case{"prototype over two lines, CR LF",
             "int f(int a,\r\n      int b);\r\n", {}},
        Case{"look-ahead skips LF", "int f(void)\n;\n", {}},
        Case{"look-ahead stops at CR", "int f(void)\r\n;\r\n",
             {"DEFN f 1 0"}},
        Case{"CR LF definition", "int f(void)\r\n{\r\n}\r\n",
             {"DEFN f 1 0"}},
        Case{"star glued to the type hides it", "int* f(void);\n",
             {"CALL f 1 1"}}));

// Lines count from 3 here because of body(). Reserved names such as printf, exit and malloc leave
// no entry and must match in case, so Exit is a call; "case" and "goto" end a name in any case, so
// Case( and GOTO( record nothing. The "?" count starts anew with each line, which is why "a :" on
// the line after its "?" becomes a label.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ScannerTable,
    ::testing::Values(
        Case{"calls, declarations, keywords, library",
             body("  x = g(1);\n  int h(void);\n  if (x) k();\n"
                  "  while (y) ;\n  printf(\"hi\");\n  sizeof(x);\n"
                  "  exit(1); malloc(n); _bios_timeofday(0, &t);\n"),
             {"DEFN m 1 0", "CALL g 3 1", "CALL k 5 1"}},
        Case{"case matters for reserved names", body("  Exit(1);\n"),
             {"DEFN m 1 0", "CALL Exit 3 1"}},
        Case{"member calls", body("  s.fn(1);\n  p->fn(2);\n  (*fp)(1);\n"),
             {"DEFN m 1 0", "CALL fn 3 1", "CALL fn 4 1"}},
        Case{"a name after a blank starts afresh",
             body("  return exit(1);\n  return open_log(f);\n"),
             {"DEFN m 1 0", "CALL open_log 4 1"}},
        Case{"case and goto end a name in any letter case",
             body("  Case(1);\n  GOTO(2);\n  showcase(3);\n"),
             {"DEFN m 1 0", "CALL showcase 5 1"}},
        Case{"comments and strings hide calls",
             body("  /* g(1); */ h(2);\n  x = \"k(1)\"; n(3);\n"),
             {"DEFN m 1 0", "CALL h 3 1", "CALL n 4 1"}},
        Case{"goto and label", body("  goto out;\nout:\n  ;\n"),
             {"DEFN m 1 0", "GOTO out 3 1", "LABEL out 4 1"}},
        Case{"case, default, ?: and bit fields record nothing",
             body("  switch (x) { case 3: break; default: ; }\n"
                  "  y = x ? a : b;\n  y = x ? a :\n   b;\n") +
                 "struct s {\n  unsigned f : 3;\n};\n",
             {"DEFN m 1 0"}},
        Case{"a ':' on a line after the '?' is a label",
             body("  y = x ?\n  a : b;\n"),
             {"DEFN m 1 0", "LABEL a 4 1"}},
        Case{"long name keeps what follows the 33rd character",
             body("  " + LONG_NAME + "(1);\n"),
             {"DEFN m 1 0", "CALL HIJKLMN 3 1"}},
        Case{"32-character name", body("  " + LONG_NAME.substr(0, 32) + "(1);\n"),
             {"DEFN m 1 0", "CALL " + LONG_NAME.substr(0, 32) + " 3 1"}},
        Case{"numbers are not names", body("  x = 123(4); y = 0x1f(2);\n"),
             {"DEFN m 1 0"}},
        Case{"escaped backslash closes the character constant",
             body("  if (c == '\\\\') g();\n"),
             {"DEFN m 1 0", "CALL g 3 1"}}));

// Only "#define" written without a gap marks a macro line; "# define F(x) x" falls through to the
// rules for heads and gives a DEFN. A ";" in the macro text turns the macro's own name into a CALL
// as well.
INSTANTIATE_TEST_SUITE_P(
    Macros, ScannerTable,
    ::testing::Values(
        Case{"function-like macro", "#define SQR(x) ((x)*(x))\n",
             {"MACRO SQR 1 0"}},
        Case{"macro with a semicolon", "#define CALLF(x) f(x);\n",
             {"CALL CALLF 1 1", "CALL f 1 1"}},
        Case{"# define is not #define", "# define F(x) x\n", {"DEFN F 1 0"}},
        Case{"#define inside a comment", "/* #define */ f(x)\n{\n}\n",
             {"DEFN f 1 0"}},
        Case{"pragma names", "#pragma pack(1)\n", {}},
        Case{"macro after a function",
             "void f(void)\n{\n  g();\n}\n#define M(a) (a)\n",
             {"DEFN f 1 0", "CALL g 3 1", "MACRO M 5 0"}}));

// Comments, strings and character constants read as C reads them.
INSTANTIATE_TEST_SUITE_P(
    Literals, ScannerTable,
    ::testing::Values(
        Case{"comment marker inside a string",
             body("  s = \"/usr/*\"; g(1);\n  h(2);\n"),
             {"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1"}},
        Case{"double quote in a character constant",
             body("  c = '\"'; g(1);\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"escaped backslash closes the string",
             body("  s = \"\\\\\"; g(1);\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"escaped quote stays in the string",
             body("  s = \"a\\\"b(1)\"; g(1);\n"),
             {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"comments do not nest",
             body("  /* a /* b */ g(1);\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"close marker outside a comment is no marker",
             body("  x = a */ b; g(1);\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"line comments hide calls and braces",
             "// {\n" + body("  // g(1);\n  h(2); // k(3); }\n"),
             {"DEFN m 2 0", "CALL h 5 1"}},
        Case{"quote inside a comment opens nothing",
             body("  /* it's */ g(1);\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"block comment across lines",
             body("  /* g(1);\n     h(2); */ k(3);\n"),
             {"DEFN m 1 0", "CALL k 4 1"}},
        Case{"call after a closing marker", body("  /* x */ g(1);\n"),
             {"DEFN m 1 0", "CALL g 3 1"}}));

// For the tests that need more than a text and its entries: line counts, exit codes or the memory
// tally.
class Scanner : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;
};

TEST_F(Scanner, LinePiecesKeepTheirLineNumber) {
  // A 133-character piece is beyond the 132-character ";" test, so f( is a
  // definition; the empty rest of that line is not a line of its own.
  std::string exact = "f(x);" + std::string(128, ' ');
  // The whole test hangs on this length (5 + 128), so it is asserted before anything is scanned.
  ASSERT_EQ(exact.size(), 133u);
  std::string shorter = "f(x);" + std::string(127, ' ');
  EXPECT_EQ(scan_text(exact + "\ng(y);\n"),
            (Entries{"DEFN f 1 0", "CALL g 2 1"}));
  EXPECT_EQ(scan_text(shorter + "\ng(y);\n"),
            (Entries{"CALL f 1 1", "CALL g 2 1"}));
  std::string wide = "  x = 1;" + std::string(190, ' ') + "g(1);";
  EXPECT_EQ(scan_text(body(wide + "\n  h(2);\n")),
            (Entries{"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1"}));
}

TEST_F(Scanner, CountsRealLines) {
  // Six lines: "a;", an empty one, "b;", another empty one, "c;" ended by a lone CR, and "d;" with
  // its 300 x's. CR LF counts once, and splitting the long line into pieces adds nothing.
  testing_support::write_file("t.c", "a;\n\nb;\r\n\r\nc;\rd;" +
                                         std::string(300, 'x') + "\n");
  analyser::TreeLists lists;
  // Starts at 10 to show that the file's lines are added to the total, not stored over it: 10 + 6
  // = 16.
  int32_t total = 10;
  int32_t count = 0;
  analyser::scan_source_file("t.c", lists, 0, total, count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(total, 16);
}

TEST_F(Scanner, OddBytesDoNotDisturbIt) {
  std::string text = body(std::string("  \x80\xff g(1);\n  x = 1") +
                          std::string(1, '\0') + "h(2);\n  k(3);\n");
  EXPECT_EQ(scan_text(text), (Entries{"DEFN m 1 0", "CALL g 3 1", "CALL k 5 1"}));
}

TEST_F(Scanner, BinaryAndLargeFilesEndCleanly) {
  // Random bytes (line ends now and then) and a 10 MB source: the scan ends
  // normally or with one of its messages, never by a crash.
  std::string binary;
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 300000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    char c = static_cast<char>(seed >> 24);
    binary += (i % 97 == 0) ? '\n' : c;
  }
  std::string large;
  // The current size goes into the function name, so every definition in the text has a different
  // one.
  while (large.size() < 10u * 1024 * 1024)
    large += "int f" + std::to_string(large.size()) + "(void)\n{\n  g(\"x\");\n}\n";
  for (const std::string* text : {&binary, &large}) {
    testing_support::write_file("b.c", *text);
    // The scan runs in a child process, since it may stop the program. The block has to end in
    // std::exit(0), because a death test whose statement simply returns counts as failed.
    EXPECT_EXIT(
        {
          analyser::TreeLists lists;
          int32_t total = 0;
          int32_t count = 0;
          analyser::scan_source_file("b.c", lists, 0, total, count);
          std::exit(0);
        },
        [](int status) {
          // A child killed by a signal has not exited, so WIFEXITED turns a crash into a failure.
          // Status 0 is a finished scan, 1 a stop with a message.
          return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
        },
        "");
  }
}

// Scans `text` as t.c and gives its entries and the brace depth at its end
// (without the stop that a depth other than 0 makes).
struct Scanned {
  Entries entries;
  int32_t depth;
  bool operator==(const Scanned&) const = default;
};

void PrintTo(const Scanned& s, std::ostream* os) {
  for (const auto& e : s.entries) *os << e << ", ";
  *os << "depth " << s.depth;
}

// `state` and `new_line` live outside the loop so that an open comment, the brace depth and the
// conditional groups carry over from one chunk to the next.
Scanned scan_keeping_depth(const std::string& text) {
  testing_support::write_file("t.c", text);
  analyser::TreeLists lists;
  analyser::ScanState state;
  analyser::SourceReader reader;
  int32_t total = 0, count = 0;
  bool new_line = true;
  bool more = analyser::load_source_chunk(reader, "t.c");
  for (;;) {
    analyser::scan_chunk(reader, state, lists, 0, total, count, new_line);
    // Tested after the scan, not before: `more` tells whether another chunk follows, so the last
    // or only chunk still has to be scanned when it is false.
    if (!more) break;
    more = analyser::load_source_chunk(reader, "t.c");
  }
  analyser::release_source(reader);
  return {testing_support::describe(lists.physical_head), state.brace_depth};
}

struct BranchCase {
  const char* what;
  std::string text;
  Scanned expected;
};

void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.what; }

class ConditionalBranches : public ::testing::TestWithParam<BranchCase> {
 protected:
  testing_support::ScratchDir dir;
};

TEST_P(ConditionalBranches, CountBracesOfTheFirstBranch) {
  const BranchCase& c = GetParam();
  EXPECT_EQ(scan_keeping_depth(c.text), c.expected) << c.what;
}

// Traced for the first row: m's brace gives depth 1, kept at #ifdef; the first branch reaches 2;
// #else goes back to 1 and the second branch reaches 2 again; #endif takes the first branch's 2,
// and the two closing braces end at 0. Without an #else nothing is put back, so that row ends at
// 1.
INSTANTIATE_TEST_SUITE_P(
    Groups, ConditionalBranches,
    ::testing::Values(
        BranchCase{"each branch opens, both are scanned",
                   body("#ifdef OLD_API\n  if (a(buf)) {\n#else\n"
                        "  if (b(len)) {\n#endif\n    g(1);\n  }\n"),
                   {{"DEFN m 1 0", "CALL a 4 1", "CALL b 6 1", "CALL g 8 1"}, 0}},
        BranchCase{"each branch closes",
                   body("  do {\n    g();\n#ifdef WIDE\n  } while (n > 0);\n"
                        "#else\n  } while (n);\n#endif\n"),
                   {{"DEFN m 1 0", "CALL g 4 1"}, 0}},
        BranchCase{"an #elif chain",
                   body("#if A\n  {\n#elif B\n  {\n#elif C\n  {\n#else\n"
                        "  {\n#endif\n  }\n"),
                   {{"DEFN m 1 0"}, 0}},
        BranchCase{"nested groups, blanks around the hash",
                   body("  # if A\n#ifndef B\n  {\n #else\n  {\n#  endif\n"
                        "#else\n  {\n#endif\n  }\n"),
                   {{"DEFN m 1 0"}, 0}},
        BranchCase{"a definition head in each branch",
                   "#ifdef X\nint f(int a) {\n#else\nint f(int a, int b) {\n"
                   "#endif\n  g();\n}\n",
                   {{"DEFN f 2 0", "DEFN f 4 0", "CALL g 6 1"}, 0}},
        BranchCase{"a branch inside a comment is no branch",
                   body("#if A\n  {\n/*\n#else\n*/\n  }\n#endif\n"),
                   {{"DEFN m 1 0"}, 0}},
        BranchCase{"not the first thing on the line",
                   body("#if A\n  {\n  x = 1; #else\n  }\n#endif\n"),
                   {{"DEFN m 1 0"}, 0}},
        BranchCase{"#if without #else keeps its branch's braces",
                   body("#if A\n  {\n#endif\n  g();\n#ifdef B\n  {\n  }\n"
                        "#endif\n"),
                   {{"DEFN m 1 0", "CALL g 6 1"}, 1}},
        BranchCase{"#endif and #else without #if change nothing",
                   body("#endif\n#else\n  g();\n"),
                   {{"DEFN m 1 0", "CALL g 5 1"}, 0}},
        BranchCase{"other directives are not groups",
                   body("#include <x.h>\n#iff\n  {\n#elsewhere\n  }\n"
                        "#define ELSE(x) x\n"),
                   {{"DEFN m 1 0", "CALL ELSE 8 1"}, 0}},
        BranchCase{"65,536 open braces do not wrap the depth",
                   [] {
                     std::string opens;
                     // 65,536 is 2 to the 16th, so a 16-bit depth would be back at 0 here and the
                     // file would look balanced.
                     for (int i = 0; i < 65536; ++i) opens += "{\n";
                     return opens;
                   }(),
                   {{}, 65536}}));

TEST_F(Scanner, UnmatchedBracesStopTheRun) {
  EXPECT_EXIT(scan_text("void f(void)\n{\n"), ::testing::ExitedWithCode(1),
              "");
  testing::internal::CaptureStdout();
  // Both branches agree, yet one brace is missing: depth 1 at #if, 2 after #endif, 1 after the
  // only "}". The end of the file must therefore still stop the run.
  EXPECT_EXIT(scan_text("void f(void)\n{\n#if A\n{\n#else\n{\n#endif\n}\n"),
              ::testing::ExitedWithCode(1), "");
  // Ends the capture and gives stdout back; the text is dropped, as only the exit code is checked.
  testing::internal::GetCapturedStdout();
}

TEST_F(Scanner, MemoryBudgetStopsTheRecording) {
  // The tally is shared by the whole process. It is saved here and put back at the end, or later
  // tests would run on a 100-byte budget. EXPECT_EXIT does not return early on failure, so the
  // restore is reached either way.
  analyser::CoreTally saved = analyser::core();
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = 100;
  EXPECT_EXIT(scan_text(body("  a(); b(); c(); d(); e1(); f(); g();\n")),
              ::testing::ExitedWithCode(1), "Cannot allocate any more memory");
  analyser::core() = saved;
}

// In the first two rows the "{" stands at index 12: searched from column 5 it is found and a ";"
// follows, from column 13 it is already passed.
TEST(OneLineDefinition, NeedsBraceAfterColumnAndBeforeSemicolon) {
  struct {
    const char* line;
    int column;
    bool expected;
  } cases[] = {
      {"int f(void) { return 0; }", 5, true},
      {"int f(void) { return 0; }", 13, false},  // brace left of the column
      {"int f(void); {", 5, false},              // semicolon first
      {"int f(void) {", 5, false},               // no semicolon
      {"f(\"{;\")", 1, false},                   // both inside a string
      {"f('{') ;", 1, false},                    // brace in a constant
      {"f(x) { \";\" ; }", 1, false},  // the first semicolon is in a string
  };
  for (const auto& c : cases)
    EXPECT_EQ(analyser::one_line_definition(c.line, c.column), c.expected)
        << c.line << " at " << c.column;
}

TEST(PrototypeFollows, LooksAcrossTheParameterList) {
  auto follows = [](const std::string& text, int16_t depth) {
    return analyser::prototype_follows(
        reinterpret_cast<const unsigned char*>(text.data()), 0,
        static_cast<int32_t>(text.size()), depth);
  };
  // Depth 1 means the text starts inside the parameter list. The parentheses of (*g) and (void) go
  // to 2 and back, and only the last ")" reaches 0, where the ";" is looked for.
  EXPECT_TRUE(follows("int a, int (*g)(void));", 1));
  EXPECT_TRUE(follows("void) \t\n ;", 1));
  EXPECT_FALSE(follows("void)\r\n;", 1));
  EXPECT_FALSE(follows("void) {", 1));
  EXPECT_FALSE(follows("void", 1));                       // chunk ends first
  // The list is never closed in these 601 characters. Running into the look-ahead limit answers
  // true, unlike the row above, where the chunk itself ends and the answer is false.
  EXPECT_TRUE(follows("a" + std::string(600, ' '), 1));   // 512 looked at
}

}  // namespace
