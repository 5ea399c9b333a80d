// The line lists on their own: a load that is stopped or cannot read
// leaves nothing behind, the counter follows the list, lines are found by
// their real number, and a copy is the list loaded again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_tally.h"
#include "line_lists.h"
#include "test_support.h"

namespace {

using namespace viewer;

struct Watcher {
  int opened = 0;
  int lines = 0;
  int stop_after = -1;  // -1: never
};

void on_open(void* w) { ++static_cast<Watcher*>(w)->opened; }
bool on_line(void* w) {
  Watcher& watcher = *static_cast<Watcher*>(w);
  ++watcher.lines;
  return watcher.lines != watcher.stop_after;
}

TEST(LineLists, LoadStopFreeAndFind) {
  testing_support::ScratchDir dir;
  analyser::core() = analyser::CoreTally{};
  std::string text;
  for (int i = 1; i <= 40000; ++i) text += "line " + std::to_string(i) + "\n";
  testing_support::write_file("big.c", text);

  struct Case {
    const char* name;
    const char* file;
    int stop_after;
    LoadResult result;
    int opened, lines;
  } cases[] = {
      {"whole", "big.c", -1, LOAD_DONE, 1, 40000},
      {"stopped", "big.c", 100, LOAD_STOPPED, 1, 100},
      {"missing", "none.c", -1, LOAD_UNREADABLE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineList list;
    int64_t counter = 0;
    Watcher w;
    w.stop_after = c.stop_after;
    EXPECT_EQ(load_lines(list, c.file, counter, {on_open, on_line, &w}), c.result);
    EXPECT_EQ(w.opened, c.opened);
    EXPECT_EQ(w.lines, c.lines);
    if (c.result != LOAD_DONE) {
      EXPECT_EQ(list.head, nullptr);
      EXPECT_EQ(list.tail, nullptr);
      EXPECT_EQ(counter, 0);
      continue;
    }
    EXPECT_GT(counter, 40000 * LINE_OVERHEAD);
    link_back(list);
    // Numbers past 32,767 are real numbers.
    TextLine* line = find_line(list, 39999);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text, "line 39999");
    EXPECT_EQ(line->prev->line_number, 39998);
    EXPECT_EQ(find_line(list, 40001), nullptr);
    free_lines(list, counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(find_line(list, 1), nullptr);
  }
}

// A copy holds what a second load of the file would: the same pieces and
// numbers in the same order, linked both ways, in blocks of its own, and
// counted the same.
TEST(LineLists, ACopyIsASecondLoad) {
  testing_support::ScratchDir dir;
  analyser::core() = analyser::CoreTally{};
  std::string text;
  // Past one block of lines and several of texts, with empty lines, CR
  // LF ends and lines long enough to be kept in pieces.
  for (int i = 1; i <= 9000; ++i)
    text += i % 7 == 0 ? "\r\n" : std::string(static_cast<size_t>(i % 300), 'a' + i % 26) + "\n";
  testing_support::write_file("m.c", text);
  LineList loaded, again, copy;
  int64_t loaded_counter = 0, again_counter = 0, copy_counter = 0;
  ASSERT_EQ(load_lines(loaded, "m.c", loaded_counter), LOAD_DONE);
  ASSERT_EQ(load_lines(again, "m.c", again_counter), LOAD_DONE);
  link_back(again);
  ASSERT_EQ(copy_lines(loaded, loaded_counter, copy, copy_counter), LOAD_DONE);
  EXPECT_EQ(copy_counter, again_counter);
  const TextLine* c = copy.head;
  const TextLine* before = nullptr;
  for (const TextLine* a = again.head; a != nullptr; a = a->next, c = c->next) {
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->text, a->text);
    EXPECT_EQ(c->line_number, a->line_number);
    EXPECT_EQ(c->prev, before);
    before = c;
  }
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(copy.tail, before);
  // The copy stands alone: freeing the list it came from leaves it whole.
  free_lines(loaded, loaded_counter);
  EXPECT_STREQ(copy.tail->text, again.tail->text);
}

// A long line is kept in pieces of 131 bytes, but a UTF-8 character that
// a cut would part goes whole into the next piece.
TEST(LineLists, PiecesNeverPartAUtf8Character) {
  testing_support::ScratchDir dir;
  analyser::core() = analyser::CoreTally{};
  const std::string sun = "\xe6\x97\xa5";
  testing_support::write_file(
      "u.c", std::string(130, 'a') + sun + "x\n" + std::string(131, 'b') + sun + "\n");
  LineList list;
  int64_t counter = 0;
  ASSERT_EQ(load_lines(list, "u.c", counter), LOAD_DONE);
  std::vector<std::string> pieces;
  for (TextLine* l = list.head; l != nullptr; l = l->next) pieces.push_back(l->text);
  EXPECT_EQ(pieces, (std::vector<std::string>{std::string(130, 'a'), sun + "x",
                                              std::string(131, 'b'), sun}));
  free_lines(list, counter);
}

}  // namespace

namespace {

// A NUL byte shows as the symbol for null (U+2400), the text after it kept.
TEST(LineLists, NulBytesShowAsTheSymbolForNull) {
  testing_support::ScratchDir dir;
  analyser::core() = analyser::CoreTally{};
  testing_support::write_file("nul.c", std::string("a();\0 b();\n\0\0\nc\n", 16));
  LineList list;
  int64_t counter = 0;
  ASSERT_EQ(load_lines(list, "nul.c", counter, {}), LOAD_DONE);
  link_back(list);
  EXPECT_STREQ(find_line(list, 1)->text, "a();\xE2\x90\x80 b();");
  EXPECT_STREQ(find_line(list, 2)->text, "\xE2\x90\x80\xE2\x90\x80");
  EXPECT_STREQ(find_line(list, 3)->text, "c");
  free_lines(list, counter);
  EXPECT_EQ(counter, 0);
}

}  // namespace
