// The scanner: a table of source texts and the Physical Tree entries each
// gives, then line pieces, real line counts, odd bytes, binary and large
// files, unmatched braces and the memory budget. The unmatched-brace stop
// of a whole run is in whole_run_test.cc.
#include "scan/scanner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

#include "core_tally.h"
#include "entry_table.h"
#include "test_support.h"

namespace {

using entry_table::body;
using entry_table::Case;
using entry_table::Entries;
using testing_support::scan_text;

// Derives from the shared table fixture without adding anything, because googletest ties each
// TEST_P body and each instantiation to a fixture's class name. With a name of its own, the rows
// below run against the one body that follows and against no other user of CaseTable.
class ScannerTable : public entry_table::CaseTable {};

TEST_P(ScannerTable, RecordsTheseEntries) {
  const Case& c = GetParam();
  EXPECT_EQ(scan_text(c.text), c.expected) << c.what;
}

// Has 40 characters, 26 small letters and 14 capitals. One row of the Bodies suite uses it whole
// and another cuts it to its first 32, so shortening it below 32 would quietly change what that
// second row tests.
const std::string LONG_NAME = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

INSTANTIATE_TEST_SUITE_P(
    Definitions, ScannerTable,
    ::testing::Values(
        Case{"prototype at file level", "int f(int a);\n", {}},
        Case{"head then brace line", "int f(int a)\n{\n}\n", {"DEFN f 1 0"}},
        Case{"no type word", "f(a, b)\n{\n}\n", {"DEFN f 1 0"}},
        Case{"one-line definition", "int f(void) { return g(1); }\n", {"DEFN f 1 0", "CALL g 1 1"}},
        Case{"a semicolon in a comment counts for nothing",
             "/* ; */ f(a) { g(); }\n",
             {"DEFN f 1 0", "CALL g 1 1"}},
        Case{"string with brace inside a one-line body",
             "void f(void) { g(\"}\"); }\n",
             {"DEFN f 1 0", "CALL g 1 1"}},
        Case{"extern is a type word", "extern f();\n", {}},
        Case{"prototype over two lines, LF", "int f(int a,\n      int b);\n", {}},
        Case{"prototype over two lines, CR LF", "int f(int a,\r\n      int b);\r\n", {}},
        Case{"look-ahead skips LF", "int f(void)\n;\n", {}},
        Case{"look-ahead skips CR", "int f(void)\r\n;\r\n", {}},
        Case{"CR LF definition", "int f(void)\r\n{\r\n}\r\n", {"DEFN f 1 0"}},
        Case{"a star glued to the type word", "int* f(void);\n", {}}));

INSTANTIATE_TEST_SUITE_P(
    Bodies, ScannerTable,
    ::testing::Values(
        Case{"calls, declarations, keywords, library",
             body("  x = g(1);\n  int h(void);\n  if (x) k();\n"
                  "  while (y) ;\n  printf(\"hi\");\n  sizeof(x);\n"
                  "  exit(1); malloc(n); _bios_timeofday(0, &t);\n"),
             {"DEFN m 1 0", "CALL g 3 1", "CALL k 5 1"}},
        Case{"case matters for reserved names",
             body("  Exit(1);\n"),
             {"DEFN m 1 0", "CALL Exit 3 1"}},
        Case{"member calls",
             body("  s.fn(1);\n  p->fn(2);\n  (*fp)(1);\n"),
             {"DEFN m 1 0", "CALL fn 3 1 member", "CALL fn 4 1 member"}},
        Case{"a name after a blank starts afresh",
             body("  return exit(1);\n  return open_log(f);\n"),
             {"DEFN m 1 0", "CALL open_log 4 1"}},
        Case{"case and goto end a name in any letter case",
             body("  Case(1);\n  GOTO(2);\n  showcase(3);\n"),
             {"DEFN m 1 0", "CALL showcase 5 1"}},
        Case{"names that begin with case or goto",
             body("  gotostat(ls);\n  x = case_insensitive(a);\n  Goto_end(1);\n"),
             {"DEFN m 1 0", "CALL gotostat 3 1", "CALL case_insensitive 4 1", "CALL Goto_end 5 1"}},
        Case{"comments and strings hide calls",
             body("  /* g(1); */ h(2);\n  x = \"k(1)\"; n(3);\n"),
             {"DEFN m 1 0", "CALL h 3 1", "CALL n 4 1"}},
        Case{"goto and label",
             body("  goto out;\nout:\n  ;\n"),
             {"DEFN m 1 0", "GOTO out 3 1", "LABEL out 4 1"}},
        Case{"case, default, ?: and bit fields record nothing",
             body("  switch (x) { case 3: break; default: ; }\n"
                  "  y = x ? a : b;\n  y = x ? a :\n   b;\n") +
                 "struct s {\n  unsigned f : 3;\n};\n",
             {"DEFN m 1 0"}},
        Case{"a ':' on a line after the '?' is a label",
             body("  y = x ?\n  a : b;\n"),
             {"DEFN m 1 0", "LABEL a 4 1"}},
        Case{"a long name is kept whole",
             body("  " + LONG_NAME + "(1);\n"),
             {"DEFN m 1 0", "CALL " + LONG_NAME + " 3 1"}},
        Case{"255 characters are kept, a longer name is none",
             body("  " + std::string(255, 'q') + "(1);\n  " + std::string(256, 'r') + "(2);\n  " +
                  std::string(300, 's') + ":\n"),
             {"DEFN m 1 0", "CALL " + std::string(255, 'q') + " 3 1"}},
        Case{"a name across the line's pieces",
             body(std::string(120, ' ') + "a_name_split_by_the_piece(1);\n"),
             {"DEFN m 1 0", "CALL a_name_split_by_the_piece 3 1"}},
        Case{"32-character name",
             body("  " + LONG_NAME.substr(0, 32) + "(1);\n"),
             {"DEFN m 1 0", "CALL " + LONG_NAME.substr(0, 32) + " 3 1"}},
        Case{"numbers are not names", body("  x = 123(4); y = 0x1f(2);\n"), {"DEFN m 1 0"}},
        Case{"escaped backslash closes the character constant",
             body("  if (c == '\\\\') g();\n"),
             {"DEFN m 1 0", "CALL g 3 1"}}));

INSTANTIATE_TEST_SUITE_P(
    Macros, ScannerTable,
    ::testing::Values(
        Case{"function-like macro", "#define SQR(x) ((x)*(x))\n", {"MACRO SQR 1 0"}},
        Case{"macro with a semicolon", "#define CALLF(x) f(x);\n", {"MACRO CALLF 1 0"}},
        Case{"a blank after # is still #define", "# define F(x) x\n", {"MACRO F 1 0"}},
        Case{"an object-like macro is none", "#define F (x)\n", {}},
        Case{"#define inside a comment", "/* #define */ f(x)\n{\n}\n", {"DEFN f 1 0"}},
        Case{"pragma names", "#pragma pack(1)\n", {}},
        Case{"macro after a function",
             "void f(void)\n{\n  g();\n}\n#define M(a) (a)\n",
             {"DEFN f 1 0", "CALL g 3 1", "MACRO M 5 0"}}));

// Call edges as the compiler sees them, and the near misses that stay as
// they are.
INSTANTIATE_TEST_SUITE_P(
    CallEdges, ScannerTable,
    ::testing::Values(
        Case{"a call in a declaration's initialiser",
             body("  int c = read_key(fd);\n  (void) g(1);\n  x = (int) h(2);\n"),
             {"DEFN m 1 0", "CALL read_key 3 1", "CALL g 4 1", "CALL h 5 1"}},
        Case{"a real local prototype",
             body("  int h(void);\n  static char *k(int);\n  unsigned long n (void);\n"),
             {"DEFN m 1 0"}},
        Case{"a function-pointer declaration and its call",
             body("  int (*fp)(int);\n  (*fp)(1);\n"),
             {"DEFN m 1 0"}},
        Case{"a call inside sizeof", body("  n = sizeof(g(1));\n"), {"DEFN m 1 0", "CALL g 3 1"}},
        Case{"prototypes at file scope, whatever words come first",
             "void f(void)\n{\n}\nstatic cJSON_bool parse_value(cJSON *item);\n"
             "local block_state deflate_stored(deflate_state *s, int flush);\n"
             "static Token *parse(Token *tok);\nstatic int g(int a,\n    int b);\n",
             {"DEFN f 1 0"}},
        Case{"a macro call at file scope",
             "f()\n{\n}\nLIST_HEAD(things);\nDEFINE_X(y)\nint g(void)\n{\n}\n",
             {"DEFN f 1 0", "DEFN g 6 0"}},
        Case{"a definition whose return type is a macro call",
             "STACK_OF(X509) *get_certs(void)\n{\n  g();\n}\n",
             {"DEFN get_certs 1 0", "CALL g 3 1"}},
        Case{"K&R heads",
             "int main(argc, argv)\nint argc;\nchar **argv;\n{\n  g();\n}\n"
             "f(a) register a; { }\n",
             {"DEFN main 1 0", "CALL g 5 1", "DEFN f 7 0"}},
        Case{"braces in comments and character constants",
             body("  check_match(ls, /*{*/ '}', '{' /*}*/, line);\n") +
                 "void check_match(void)\n{\n}\nint f(void) /* { */\n;\n"
                 "int g(void) /* ; */\n{\n}\n",
             {"DEFN m 1 0", "CALL check_match 3 1", "DEFN check_match 5 0", "DEFN g 10 0"}},
        Case{"directives other than #define record nothing",
             "#if defined(X) || defined(Y)\nint a;\n#endif\n#include <a.h>\n"
             "#pragma pack(1)\n#error bad(x)\n" +
                 body("#if defined(Z)\n  g();\n#endif\n"),
             {"DEFN m 7 0", "CALL g 10 1"}},
        Case{"a #define over several lines records its macro only",
             "#define M(a) \\\n  do { g(a); } while (0)\n#define N \\\n  h(1)\nf()\n{\n}\n",
             {"MACRO M 1 0", "DEFN f 5 0"}},
        Case{"compiler keywords are no calls or definitions",
             "static void die(const char *m) __attribute__((noreturn));\n"
             "__declspec(dllexport) int f(void)\n{\n  __asm__(\"nop\");\n"
             "  x = __builtin_expect(y, 0);\n  _Static_assert(1, \"\");\n  asm(\"\");\n}\n"
             "_Static_assert(sizeof(int) == 4, \"int\");\n",
             {"DEFN f 2 0"}},
        Case{"a definition's name inside parentheses",
             "LUALIB_API lua_State *(luaL_newstate) (void) {\n  g();\n}\n"
             "int BZ_API(BZ2_bzCompress) (bz_stream *strm, int action)\n{\n}\n"
             "LUA_API int (lua_gettop) (lua_State *L);\ntypedef void (*handler)(int);\n"
             "int BZ_API(BZ2_bzRead)\n    (int len)\n{\n}\n",
             {"DEFN luaL_newstate 1 0", "CALL g 2 1", "DEFN BZ2_bzCompress 4 0",
              "DEFN BZ2_bzRead 9 0"}},
        Case{"a name at the end of its line and the \"(\" on the next",
             "static\nBZFILE * open_either\n   ( const char *path )\n{\n  g\n    (1);\n}\n",
             {"DEFN open_either 2 0", "CALL g 5 1"}}));

// Comments, strings and character constants read as C reads them.
INSTANTIATE_TEST_SUITE_P(Literals, ScannerTable,
                         ::testing::Values(Case{"comment marker inside a string",
                                                body("  s = \"/usr/*\"; g(1);\n  h(2);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1"}},
                                           Case{"double quote in a character constant",
                                                body("  c = '\"'; g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"escaped backslash closes the string",
                                                body("  s = \"\\\\\"; g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"escaped quote stays in the string",
                                                body("  s = \"a\\\"b(1)\"; g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"comments do not nest",
                                                body("  /* a /* b */ g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"close marker outside a comment is no marker",
                                                body("  x = a */ b; g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"line comments hide calls and braces",
                                                "// {\n" + body("  // g(1);\n  h(2); // k(3); }\n"),
                                                {"DEFN m 2 0", "CALL h 5 1"}},
                                           Case{"quote inside a comment opens nothing",
                                                body("  /* it's */ g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}},
                                           Case{"block comment across lines",
                                                body("  /* g(1);\n     h(2); */ k(3);\n"),
                                                {"DEFN m 1 0", "CALL k 4 1"}},
                                           Case{"call after a closing marker",
                                                body("  /* x */ g(1);\n"),
                                                {"DEFN m 1 0", "CALL g 3 1"}}));

// Fixture for the tests that need files or a whole scan. The table rows use ScannerTable instead,
// and the conditional-branch test needs no fixture because it scans from memory.
class Scanner : public ::testing::Test {
 protected:
  // Built anew for each test, since googletest constructs a fresh fixture object every time, and
  // alive until the test body has returned. The tests never name it directly.
  testing_support::ScratchDir dir;
};

TEST_F(Scanner, LinePiecesKeepTheirLineNumber) {
  // Long lines are read whole: one of 133 characters (and one just below)
  // leaves the next line its own number, and a head or a body that runs
  // far past that column reads as on a short line.
  std::string exact = "f(x);" + std::string(128, ' ');
  // Guards the arithmetic of the line above, 5 characters of text and 128 blanks. It is an ASSERT
  // because the checks that follow would say nothing about this length if the text were edited and
  // the padding were not.
  ASSERT_EQ(exact.size(), 133u);
  std::string shorter = "f(x);" + std::string(127, ' ');
  // "f(x);" adds no entry, as a ";" follows its group, so the list holds g alone and its line
  // number is the whole result.
  EXPECT_EQ(scan_text(exact + "\ng(y)\n{\n}\n"), (Entries{"DEFN g 2 0"}));
  EXPECT_EQ(scan_text(shorter + "\ng(y)\n{\n}\n"), (Entries{"DEFN g 2 0"}));
  std::string head = "int f(int a," + std::string(140, ' ') + "int b)";
  EXPECT_EQ(scan_text(head + "\n{\n}\n"), (Entries{"DEFN f 1 0"}));
  // Here the call itself stands far out, at column 198 counted from 0 (8 characters, then 190
  // blanks). The h on the next line shows that the numbering continues with 4.
  std::string wide = "  x = 1;" + std::string(190, ' ') + "g(1);";
  EXPECT_EQ(scan_text(body(wide + "\n  h(2);\n")),
            (Entries{"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1"}));
}

TEST_F(Scanner, CountsRealLines) {
  // Mixes the line ends on purpose. "a;", an empty line, "b;", an empty line, "c;" and "d;xxx..."
  // make six lines: CR LF counts once, a lone CR after "c;" ends a line too, and the 300 letters
  // do not split the last one.
  testing_support::write_file("t.c", "a;\n\nb;\r\n\r\nc;\rd;" + std::string(300, 'x') + "\n");
  analyser::TreeLists lists;
  // Starts at 10 rather than 0 to show that the scan adds to the running total: 10 + 6 = 16, while
  // count holds this file's six lines only.
  int32_t total = 10;
  int32_t count = 0;
  EXPECT_TRUE(analyser::scan_source_file("t.c", lists, 0, total, count).status.ok());
  EXPECT_EQ(count, 6);
  EXPECT_EQ(total, 16);
}

TEST_F(Scanner, OddBytesDoNotDisturbIt) {
  // The NUL is appended as a separate std::string because a literal holding one would be cut there
  // when converted from a character pointer. It stands between "1" and "h(2)" so that each wrong
  // reading shows: dropped, it would glue h to the number and lose the call; taken as the end of
  // the line, it would lose everything after it.
  std::string text =
      body(std::string("  \x80\xff g(1);\n  x = 1") + std::string(1, '\0') + "h(2);\n  k(3);\n");
  // A NUL byte is a blank.
  EXPECT_EQ(scan_text(text), (Entries{"DEFN m 1 0", "CALL g 3 1", "CALL h 4 1", "CALL k 5 1"}));
}

TEST_F(Scanner, BinaryAndLargeFilesEndCleanly) {
  // Random bytes (line ends now and then) and a 10 MB source: the scan ends
  // normally or with one of its messages, never by a crash.
  std::string binary;
  // A fixed seed makes the "random" bytes the same in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 300000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator relies on; with a
    // signed type the overflow would be undefined.
    seed = seed * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of such a generator repeat after very short
    // periods.
    char c = static_cast<char>(seed >> 24);
    // Puts a line end at every 97th position, starting with 0, so that the text has some 3,000
    // lines or more instead of depending on chance for them.
    binary += (i % 97 == 0) ? '\n' : c;
  }
  std::string large;
  // The current size goes into each function's name. As the text grows with every round, no two
  // names are equal, and the table of defined names grows along with the entries.
  while (large.size() < 10u * 1024 * 1024)
    large += "int f" + std::to_string(large.size()) + "(void)\n{\n  g(\"x\");\n}\n";
  for (const std::string* text : {&binary, &large}) {
    // Written before the child process below starts, so the child finds the file ready.
    testing_support::write_file("b.c", *text);
    // The scan runs in a child process, since it may end the program itself, for instance with the
    // memory message. The explicit exit is needed as well: a death test whose statement simply
    // returns counts as failed. It turns the scan's status into code 0 or 1.
    EXPECT_EXIT(
        {
          analyser::TreeLists lists;
          int32_t total = 0;
          int32_t count = 0;
          std::exit(analyser::scan_source_file("b.c", lists, 0, total, count).status.ok() ? 0 : 1);
        },
        [](int status) {
          // Both codes pass, because what the scan makes of such input is not the point here. A
          // child killed by a signal, as after a segmentation fault, has not exited in the sense
          // of WIFEXITED and fails the test.
          return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
        },
        "");
  }
}

// Scans `text` from memory as one chunk: its entries and the brace depth
// at the end, without the stop on unmatched braces.
std::pair<Entries, int32_t> scan_in_memory(const std::string& text) {
  // Declared before the reader, which only borrows the bytes, so the buffer outlives it. Copying
  // by iterators keeps every byte, NULs included.
  std::vector<unsigned char> bytes(text.begin(), text.end());
  analyser::SourceReader reader;
  reader.chunk = bytes.data();
  // Chunk and file get the same size, so this single chunk is also the file's last and one call of
  // scan_chunk covers the whole text.
  reader.chunk_length = reader.file_size = static_cast<int32_t>(bytes.size());
  reader.chunk_loaded = true;
  analyser::ScanState state;
  analyser::TreeLists lists;
  int32_t total = 0, count = 0;
  analyser::scan_chunk(reader, state, lists, 0, total, count);
  reader.chunk = nullptr;  // not the reader's to free
  // The entries are turned into strings before the lists go out of scope. The depth is returned
  // with them because a row may be meant to end above 0, which a whole-file scan would treat as a
  // stop.
  return {testing_support::describe(lists.physical_head), state.brace_depth};
}

// Braces in the branches of a conditional group: each branch starts from
// the depth at its #if, the group ends with the first branch's depth.
TEST(ConditionalBranches, BalanceBracesAcrossBranches) {
  // In the first row the depth is 1 at the #ifdef and 2 after the first branch. The #else goes
  // back to 1, the second branch opens to 2 again, and the #endif keeps the first branch's 2, so
  // the two closing braces bring it to 0. Counting every brace would end at 1. Rows with "#iff"
  // and "#elsewhere" check that a directive's word must match as a whole.
  struct {
    const char* what;
    std::string text;
    Entries entries;
    int32_t depth;
  } cases[] = {
      {"each branch opens",
       "f()\n{\n#ifdef OLD_API\n  if (buf != NULL) {\n#else\n  if (len > 4) {\n#endif\n"
       "    g();\n  }\n}\n",
       {"DEFN f 1 0", "CALL g 8 1"},
       0},
      {"each branch closes",
       "f()\n{\n  do {\n    g();\n#ifdef WIDE\n  } while (n > 0);\n#else\n"
       "  } while (n);\n#endif\n}\nh()\n{\n}\n",
       {"DEFN f 1 0", "CALL g 4 1", "DEFN h 11 0"},
       0},
      {"an #elif chain",
       "f()\n{\n#if A\n  if (a) {\n#elif B\n  if (b) {\n#elif C\n  if (c) {\n#else\n"
       "  {\n#endif\n  }\n}\n",
       {"DEFN f 1 0"},
       0},
      {"#elifdef and #elifndef branches",
       "f()\n{\n#ifdef A\n  if (a) {\n#elifdef B\n  if (b) {\n#elifndef C\n  if (c) {\n"
       "#endif\n    g();\n  }\n}\n",
       {"DEFN f 1 0", "CALL g 10 1"},
       0},
      {"nested groups",
       "f()\n{\n#if A\n# ifdef B\n  if (b) {\n# else\n  if (c) {\n# endif\n#else\n"
       "  if (d) {\n#endif\n  }\n}\n",
       {"DEFN f 1 0"},
       0},
      {"a branch inside a comment is no branch",
       "f()\n{\n/*\n#else\n*/\n  {\n  }\n}\n",
       {"DEFN f 1 0"},
       0},
      {"#if without #else",
       "f()\n{\n#if A\n  if (a) {\n    g();\n  }\n#endif\n}\n",
       {"DEFN f 1 0", "CALL g 5 1"},
       0},
      {"#endif without #if changes nothing",
       "f()\n{\n#endif\n  g();\n",
       {"DEFN f 1 0", "CALL g 4 1"},
       1},
      {"unbalanced in the first branch stays unbalanced",
       "f()\n{\n#if A\n  {\n#endif\n}\n",
       {"DEFN f 1 0"},
       1},
      {"a definition head in each branch is a definition",
       "#ifdef X\nint f(int a) {\n#else\nint f(int a, int b) {\n#endif\n"
       "  g();\n}\n",
       {"DEFN f 2 0", "DEFN f 4 0", "CALL g 6 1"},
       0},
      {"an #else inside a comment ends no branch",
       "f()\n{\n#if A\n  {\n/*\n#else\n*/\n  }\n#endif\n}\n",
       {"DEFN f 1 0"},
       0},
      {"a hash after other text is no directive",
       "f()\n{\n#if A\n  {\n  x = 1; #else\n  }\n#endif\n}\n",
       {"DEFN f 1 0"},
       0},
      {"other directives are not groups",
       "f()\n{\n#include <x.h>\n#iff\n  {\n#elsewhere\n  }\n}\n",
       {"DEFN f 1 0"},
       0},
  };
  // All rows run inside one test, so the row's text is attached to each message, and EXPECT
  // instead of ASSERT lets the later rows run after a failure.
  for (const auto& c : cases) {
    auto [entries, depth] = scan_in_memory(c.text);
    EXPECT_EQ(entries, c.entries) << c.what;
    // Checked apart from the entries, since a wrong depth need not change them: the row left
    // unbalanced has the same single DEFN as several balanced ones.
    EXPECT_EQ(depth, c.depth) << c.what;
  }
}

TEST_F(Scanner, UnmatchedBracesStopTheRun) {
  // scan_text ends the process itself when the scan stops, so these checks need a death test. The
  // direct call of scan_source_file further down returns its status and needs none.
  EXPECT_EXIT(scan_text("void f(void)\n{\n"), ::testing::ExitedWithCode(1), "");
  // 65,536 open braces do not wrap the depth back to 0.
  std::string opens;
  // 65,536 is 2^16, the first count at which a 16-bit depth would read 0 again and the file would
  // pass for balanced.
  for (int i = 0; i < 65536; ++i) opens += "{\n";
  EXPECT_EXIT(scan_text(opens), ::testing::ExitedWithCode(1), "");
  // The depth is 1 at the #if, 2 after either branch and 1 after the last "}", so one brace stays
  // open although the group itself is consistent.
  testing_support::write_file("u.c", "void f(void)\n{\n#if A\n{\n#else\n{\n#endif\n}\n");
  analyser::TreeLists lists;
  int32_t total = 0;
  int32_t count = 0;
  // Given back as a stop that has written its message (none here, without
  // a report), for the caller to end the run with.
  analyser::FileScan scan = analyser::scan_source_file("u.c", lists, 0, total, count);
  EXPECT_EQ(scan.status.kind, analyser::Status::WRITTEN);
  EXPECT_EQ(scan.status.lines, "");
}

// The message names the file as every report line does: control bytes in
// its name are shown, not sent to the terminal.
TEST_F(Scanner, UnmatchedBraceMessageShowsControlBytes) {
  // The name holds an escape sequence that terminals commonly take as "set the window title",
  // ended by the BEL character. In the expected text ESC appears as ^[ and BEL as ^G, the usual
  // caret notation, while the printable characters between them stay as they are.
  const char* name = "odd\x1b]0;x\a.c";
  testing_support::write_file(name, "void f(void)\n{\n");
  analyser::TreeLists lists;
  int32_t total = 0;
  int32_t count = 0;
  char* text = nullptr;
  size_t size = 0;
  // Collects the report in memory, so that it can be compared exactly, blank lines included.
  std::FILE* report = open_memstream(&text, &size);
  analyser::FileScan scan =
      analyser::scan_source_file(name, lists, 0, total, count, nullptr, report);
  // Must come before the text is read: open_memstream brings the pointer and the size up to date
  // only on a flush or a close.
  std::fclose(report);
  std::string written(text, size);
  // The buffer belongs to the caller once the stream is closed; the string made above is a copy
  // and stays valid.
  std::free(text);
  EXPECT_EQ(scan.status.kind, analyser::Status::WRITTEN);
  EXPECT_EQ(written,
            "\n\n    Unmatched braces which may be due to preprocessor directives.\n"
            "    Check odd^[]0;x^G.c near line 2.\n    VELMOR aborted.\n\n");
}

TEST_F(Scanner, MemoryBudgetStopsTheRecording) {
  // core() gives access to one tally shared by the whole process, so the test keeps a copy to put
  // back.
  analyser::CoreTally saved = analyser::core();
  // Starting from a fresh tally keeps what earlier tests had counted out of this test's budget.
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = 100;
  // The definition of m and its calls need more than the 100 bytes allowed, so counting an entry
  // runs over the budget and the program stops with code 1. That happens in the child process;
  // this one goes on.
  EXPECT_EXIT(scan_text(body("  a(); b(); c(); d(); e1(); f(); g();\n")),
              ::testing::ExitedWithCode(1), "Cannot allocate any more memory");
  // Without this, later tests in the same process would run under the 100-byte budget. The line is
  // reached even when the check above fails, as EXPECT_EXIT does not leave the function.
  analyser::core() = saved;
}

}  // namespace
