// The scanner's two gears against each other: the fast gear (whole runs of
// bytes) must make the entries of the byte-at-a-time gear on every text.
// scan_text and scan_with_references already scan every fixture of the
// scanner's tests in both gears; here the texts where the runs start and
// stop are put to them (names at the length limit, "case" and "goto" at a
// run's end, literals' escapes, comments across lines and chunks, NUL and
// CR bytes), then the shipped example, a long generated program and seeded
// random C, with and without /REFS. And the line-stop marks, in their
// widest and their portable form, against a byte loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "references/references.h"
#include "scan/byte_runs.h"
#include "scan/scanner.h"
#include "source/line_stops.h"
#include "test_support.h"

namespace {

// One scan of `text` as "t.c" in `gear`, references followed or not, the
// braces' stop turned into the line it would name: the entries and that
// line, as text.
std::vector<std::string> scan_in(analyser::ScanGear gear, const std::string& text, bool refs) {
  analyser::use_scan_gear(gear);
  testing_support::write_file("t.c", text);
  analyser::TreeLists lists;
  analyser::ReferenceStore references;
  int32_t total = 0;
  int32_t count = 0;
  analyser::FileScan scan = analyser::scan_source_file(
      "t.c", lists, 0, total, count, refs ? &references : nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(scan.status.ok());
  int32_t hint = scan.unmatched_line;
  if (refs) analyser::resolve_references(references, lists);
  std::vector<std::string> out = testing_support::describe(lists.physical_head);
  out.push_back("lines " + std::to_string(count) + ", braces " + std::to_string(hint));
  analyser::use_scan_gear(analyser::ScanGear::RUNS);
  return out;
}

// Scans `text` in both gears, without and with references followed, and
// holds them to the same entries; true when the text made some entry, so
// that a table of texts that make nothing shows up.
bool scanned_alike(const std::string& text) {
  testing_support::ScratchDir dir;
  bool made = false;
  for (bool refs : {false, true}) {
    std::vector<std::string> bytes = scan_in(analyser::ScanGear::BYTES, text, refs);
    std::vector<std::string> runs = scan_in(analyser::ScanGear::RUNS, text, refs);
    EXPECT_EQ(bytes, runs) << (refs ? "with references" : "without references");
    made = made || bytes.size() > 1;
  }
  return made;
}

TEST(ScannerGears, AgreeWhereRunsStartAndStop) {
  const std::string long_name(255, 'n');
  const std::string too_long(256, 'o');
  const std::vector<std::string> texts = {
      "int f(void)\n{\n  g();\n  goto out;\nout:\n  case_x(); gotoy();\n}\n",
      "void f(void)\n{\n  switch (a) { case 1: h(); break; CASE: Goto: x(); }\n  GOTO z;\n}\n",
      "void f(void)\n{\n  " + long_name + "();\n  " + too_long + "();\n  a" + long_name +
          "();\n}\n",
      "void f(void)\n{\n  x = 1e5 + 0x1fEo(2) + 123abc(3) + 9oe(4);\n  gotoe(); caseo();\n}\n",
      "void f(void)\n{\n  s = \"a(b) {c} ;: \\\" \\\\ e#o? %d\"; g('\\'', '(');\n  h(\"\\\n"
      "still(\" );\n}\n",
      "/* a (comment) {\n spanning * lines **/ int f(void) /**/ { g(); } // h(\n"
      "void k(void) { /* x */ m(); /* y\n */ n(); }\n",
      "int f(void)\r\n{\r\n  g();\r  h(); // i(\\\r\n  j();\r\n}\r\n",
      std::string("void f(void)\n{\n  g\0h();\n  \"a\0b(\";\n  k();\n}\n", 41),
      "#define M(a) a(b) {\n#define N x(\n#if A\nint f(void) {\n#else\nint f(int a) {\n#endif\n"
      "  obj->member(); obj.e(); (a)->o(); p(); }\n",
      "void f(void)\n{\n  q = a ? b : c; lbl: r(); x.y : 3;\n  int (*fp)(int) = z;\n}\n",
  };
  for (const std::string& text : texts) EXPECT_TRUE(scanned_alike(text)) << text;
}

TEST(ScannerGears, AgreeOnTheExampleAndALongProgram) {
  for (const char* name : {"calc.c", "lexer.c", "parser.c", "report.c"})
    EXPECT_TRUE(scanned_alike(testing_support::read_file(std::string(EXAMPLES_DIR) + "/" + name)))
        << name;
  // Past the whole-file limit and over many chunks, with a line longer
  // than a chunk's window in the middle.
  std::string text = testing_support::long_program(3000);
  text.insert(text.find("  early();"), "  /* " + std::string(70000, '*') + " */ early2(\"" +
                                           std::string(40000, 'e') + "\");\n");
  EXPECT_TRUE(scanned_alike(text));
}

// Seeded random C: the pieces that start and end every run, in any order,
// line ends among them, so that each run meets each stop.
std::string random_c(uint32_t seed, size_t pieces) {
  static const std::vector<std::string> parts = {"f",        "goto",    "case",
                                                 "int ",     "(",       ")",
                                                 "{",        "}",       ";",
                                                 ":",        "\"",      "'",
                                                 "\\",       "/*",      "*/",
                                                 "//",       "*",       "/",
                                                 "\n",       "\r\n",    "\r",
                                                 " ",        "\t",      "#",
                                                 "#if ",     "#else\n", "#endif\n",
                                                 "#define ", "e",       "O",
                                                 "1",        "x_9",     "->",
                                                 ".",        "?",       "=",
                                                 ",",        "struct ", std::string(1, '\0'),
                                                 "\xe9",     "abcdefgh"};
  std::mt19937 random(seed);
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += parts[random() % parts.size()];
  return text;
}

TEST(ScannerGears, AgreeOnRandomC) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    scanned_alike(random_c(seed, seed % 4 == 0 ? 30000 : 600));
  }
}

TEST(LineStops, MarkEachLineEndAndNul) {
  std::mt19937 random(7);
  std::string text(64 * 5, 'a');
  for (char& c : text) c = "ab\n\r\0x\xff\x8a"[random() % 8 < 6 ? 0 : random() % 8];
  text[63] = '\n';  // at a block's last byte
  text[64] = '\0';  // and at the next one's first
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<uint64_t> wide(5), words(5);
  analyser::mark_line_stops(bytes, 5, wide.data());
  analyser::mark_line_stops_words(bytes, 5, words.data());
  for (size_t i = 0; i < text.size(); ++i) {
    bool stop = text[i] == '\n' || text[i] == '\r' || text[i] == '\0';
    EXPECT_EQ((wide[i / 64] >> (i % 64)) & 1, stop ? 1u : 0u) << i;
    EXPECT_EQ((words[i / 64] >> (i % 64)) & 1, stop ? 1u : 0u) << i;
  }
  // The next stop from every byte, across empty words of marks.
  std::vector<uint64_t> sparse = {0, 0, uint64_t{1} << 5, 0, uint64_t{1} << 63};
  for (size_t from = 0; from < 64 * 5; ++from)
    EXPECT_EQ(analyser::next_line_stop(sparse.data(), from), from <= 133 ? 133u : 319u) << from;
}

}  // namespace
