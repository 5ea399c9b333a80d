// Printing a file through a print command that writes to a file: whole
// files and ranges, real line numbers and long lines, Esc, and failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "key_decoder.h"
#include "keyboard.h"
#include "pages.h"
#include "print/print_file.h"
#include "test_support.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;

// "line N" for N from 1 to `count`, one a line.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// What the printer gets for lines `first` to `last` of numbered_lines, with
// a form feed before each line number in `breaks`.
std::string printed(int first, int last, std::initializer_list<int> breaks = {}) {
  std::string out = "\n\n\n";
  for (int i = first; i <= last; ++i) {
    for (int b : breaks)
      if (b == i) out += '\f';
    out += std::to_string(i) + "\tline " + std::to_string(i) + "\n";
  }
  return out + "\f";
}

class PrintFile : public viewer_testing::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    setenv("VELMOR_PRINTER", "tee -a paper.txt", 1);
  }
  void TearDown() override { unsetenv("VELMOR_PRINTER"); }
  std::string paper() { return testing_support::read_file("paper.txt"); }
};

TEST_F(PrintFile, WholeFilesAndRanges) {
  testing_support::write_file("a.c", numbered_lines(30));
  EXPECT_EQ(print_lines("a.c", 1, 10, 20), PRINT_DONE);
  EXPECT_EQ(paper(), printed(10, 20));
  std::remove("paper.txt");
  // 120 short lines: a form feed after lines 56 and 112 and one at the end.
  testing_support::write_file("b.c", numbered_lines(120));
  EXPECT_EQ(print_lines("b.c", 1, 0, 0), PRINT_DONE);
  EXPECT_EQ(paper(), printed(1, 120, {57, 113}));
  EXPECT_EQ(status(1), "");
}

TEST_F(PrintFile, RealLineNumbersAndLongLines) {
  std::string long_line(75, 'x');  // with its newline and the number: two printer lines
  std::string huge(300, 'y');      // no cut: one printed line, four printer lines
  std::string text = numbered_lines(54) + long_line + "\n" + "after\n" + huge + "\n" + "last";
  testing_support::write_file("c.c", text);
  EXPECT_EQ(print_lines("c.c", 0, 0, 0), PRINT_DONE);
  std::string expected = printed(1, 54);
  expected.pop_back();  // the form feed at the end comes later
  expected += "55\t" + long_line + "\n\f56\tafter\n57\t" + huge + "\n58\tlast\n\f";
  EXPECT_EQ(paper(), expected);
}

TEST_F(PrintFile, LineEndsAsTheViewsTakeThem) {
  // LF, CR LF and a lone CR each end a line, as in the file views, so the
  // printed numbers and a range are those of the views.
  testing_support::write_file("m.c", "one\ntwo\r\nthree\rfour\r\rsix");
  EXPECT_EQ(print_lines("m.c", 1, 0, 0), PRINT_DONE);
  EXPECT_EQ(paper(), "\n\n\n1\tone\n2\ttwo\n3\tthree\n4\tfour\n5\t\n6\tsix\n\f");
  std::remove("paper.txt");
  EXPECT_EQ(print_lines("m.c", 1, 3, 4), PRINT_DONE);
  EXPECT_EQ(paper(), "\n\n\n3\tthree\n4\tfour\n\f");
}

TEST_F(PrintFile, EscStopsBetweenLines) {
  testing_support::write_file("a.c", numbered_lines(30));
  // A plain key and a function key are dropped whole; Esc then stops.
  console::script_key(console::key_word_for_char('x'));
  console::script_key(console::key_word(console::SCAN_F3, 0));
  console::script_key(console::key_word(console::SCAN_ESC, 27));
  console::script_text("q");
  EXPECT_EQ(print_lines("a.c", 0, 0, 0), PRINT_CANCELLED);
  EXPECT_EQ(paper(), printed(1, 3));
  EXPECT_EQ(console::keyboard().pending_scan, -1);
  EXPECT_EQ(console::keyboard().script.size(), 1u);
}

TEST_F(PrintFile, Failures) {
  testing_support::write_file("a.c", numbered_lines(3));
  EXPECT_EQ(print_lines("missing.c", 2, 0, 0), PRINT_FAILED);
  EXPECT_EQ(status(2), "Open on file to be printed failed");
  setenv("VELMOR_PRINTER", "/no/such/printer", 1);
  EXPECT_EQ(print_lines("a.c", 2, 0, 0), PRINT_FAILED);
  EXPECT_EQ(status(2), "Open on printer failed");
  console::reset_screen();
  setenv("VELMOR_PRINTER", "sh -c 'cat > /dev/null; exit 1'", 1);
  EXPECT_EQ(print_lines("a.c", 2, 0, 0), PRINT_FAILED);
  EXPECT_EQ(status(2), "Open on printer failed");
  // A directory opens but cannot be read as a file.
  console::reset_screen();
  setenv("VELMOR_PRINTER", "tee -a paper.txt", 1);
  EXPECT_EQ(print_lines(".", 2, 0, 0), PRINT_FAILED);
  EXPECT_EQ(status(2), "Open on file to be printed failed");
  // A source that has become a FIFO is not opened (which would wait for a
  // writer for good), nor is a device.
  console::reset_screen();
  std::remove("a.c");
  ASSERT_EQ(mkfifo("a.c", 0600), 0);
  for (const char* name : {"a.c", "/dev/zero"}) {
    EXPECT_EQ(print_file(name, 2, true), PRINT_FAILED) << name;
    EXPECT_EQ(status(2), "Open on file to be printed failed: not a regular file") << name;
  }
  EXPECT_EQ(paper(), "");
}

}  // namespace
