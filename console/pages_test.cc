// The screen primitives on the pages in memory: clearing, writes with and
// without an attribute, hidden pages, scrolling, the video mode and the
// teletype.
#include "pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console;

// Gives all 80 characters of a row, so a comparison also catches stray writes elsewhere in it.
// Attributes are not included and need their own checks.
std::string row_text(uint8_t page, int row) {
  std::string s;
  for (const Cell& c : screen().pages[page].cells[row]) s += static_cast<char>(c.character);
  return s;
}

// Each test starts with every page full of "x" in attribute 0x1e, which differs from a blank in
// both character and attribute, so touched and untouched cells can be told apart.
class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_screen();
    set_video_mode(TEXT_MODE);
    for (uint8_t p = 0; p < PAGES; ++p)
      for (int r = 0; r < ROWS; ++r)
        write_attr_string(p, 0x1e, std::string(80, 'x').c_str(), static_cast<uint8_t>(r), 0);
  }
};

TEST_F(Pages, ClearToEndOfLine) {
  clear_to_eol(0, 24, 8, ATTR_NORMAL);
  EXPECT_EQ(row_text(0, 24), std::string(8, 'x') + std::string(72, ' '));
  // Columns 7 and 8 lie on either side of the boundary: the first keeps its attribute, the second
  // takes the new one.
  EXPECT_EQ(screen().pages[0].cells[24][7].attribute, 0x1e);
  EXPECT_EQ(screen().pages[0].cells[24][8].attribute, ATTR_NORMAL);
  uint8_t row, col;
  get_cursor(0, row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 8);
  EXPECT_EQ(row_text(0, 23), std::string(80, 'x'));
}

TEST_F(Pages, ClearRows) {
  // An equal first and last row clears exactly one row; rows 4 and 6 show that its neighbours are
  // left alone.
  clear_rows(1, 5, 5, ATTR_HIGHLIGHT);
  EXPECT_EQ(row_text(1, 4), std::string(80, 'x'));
  EXPECT_EQ(row_text(1, 5), std::string(80, ' '));
  EXPECT_EQ(screen().pages[1].cells[5][79].attribute, ATTR_HIGHLIGHT);
  EXPECT_EQ(row_text(1, 6), std::string(80, 'x'));
  clear_rows(2, 0, 24, ATTR_NORMAL);
  for (int r = 0; r < ROWS; ++r) EXPECT_EQ(row_text(2, r), std::string(80, ' '));
  EXPECT_EQ(row_text(3, 0), std::string(80, 'x'));
}

TEST_F(Pages, WritesKeepOrTakeAttributesAndLeaveTheCursor) {
  write_attr_string(0, ATTR_HIGHLIGHT, "abc", 3, 10);
  // The slice takes one column on each side of the text to show that nothing spilled over.
  EXPECT_EQ(row_text(0, 3).substr(9, 5), "xabcx");
  EXPECT_EQ(screen().pages[0].cells[3][12].attribute, ATTR_HIGHLIGHT);
  uint8_t row, col;
  get_cursor(0, row, col);
  EXPECT_EQ(col, 12);  // on the last character written
  write_string(0, "Z", 3, 11);
  EXPECT_EQ(screen().pages[0].cells[3][11].character, 'Z');
  // The highlight comes from the earlier "abc", since write_string changes the character only.
  EXPECT_EQ(screen().pages[0].cells[3][11].attribute, ATTR_HIGHLIGHT);
  set_cursor(0, 3, 20);
  put_char(0, 'P');
  put_char_attr(0, 0x50, 'Q');
  // "Q" replaces "P" because put_char left the cursor at column 20.
  EXPECT_EQ(screen().pages[0].cells[3][20].character, 'Q');
  get_cursor(0, row, col);
  EXPECT_EQ(col, 20);
  write_string(0, "tail", 3, 78);  // past column 79 nothing is written
  EXPECT_EQ(row_text(0, 3).substr(78), "ta");
  get_cursor(0, row, col);
  EXPECT_EQ(col, 79);
  // A text longer than a cursor column can count does not come round to
  // the start of the row.
  write_string(0, std::string(300, 'w').c_str(), 5, 0);
  EXPECT_EQ(row_text(0, 5), std::string(80, 'w'));
  // From column 70, the character at index 186 would have column 256, which is 0 in a byte;
  // columns 0 to 69 must therefore still hold "x".
  write_string(0, std::string(260, 'v').c_str(), 6, 70);
  EXPECT_EQ(row_text(0, 6).substr(0, 70), std::string(70, 'x'));
  EXPECT_EQ(row_text(0, 3).substr(78), "ta");
}

TEST_F(Pages, HiddenPagesAreNotShownUntilChosen) {
  set_page(0);
  // The count is taken after set_page, which raises it even when the page was already visible.
  uint64_t before = screen().changes;
  write_string(2, "hidden", 0, 0);
  clear_rows(2, 1, 3, ATTR_NORMAL);
  EXPECT_EQ(screen().changes, before);
  EXPECT_EQ(row_text(2, 0).substr(0, 6), "hidden");
  set_page(2);
  uint8_t page;
  get_page(page);
  EXPECT_EQ(page, 2);
  EXPECT_GT(screen().changes, before);
}

TEST_F(Pages, ScrollWindow) {
  set_page(1);
  // Marks rows 0 to 4 with their own digit in column 0, so each row can be followed through the
  // scrolls.
  for (int r = 0; r < 5; ++r)
    write_string(1, std::string(1, static_cast<char>('0' + r)).c_str(), static_cast<uint8_t>(r), 0);
  scroll_window(1, 0x07, 0, 0, 4, 79, 1);  // up
  EXPECT_EQ(row_text(1, 0)[0], '1');
  EXPECT_EQ(row_text(1, 3)[0], '4');
  EXPECT_EQ(row_text(1, 4), std::string(80, ' '));
  EXPECT_EQ(row_text(1, 5), std::string(80, 'x'));
  // Column 0 now reads 1, 2, 3, 4, blank, so moving down by two brings the "1" to row 2. Column 10
  // is outside the window and keeps its "x".
  scroll_window(2, 0x07, 0, 0, 4, 9, 0);  // down, part of the rows
  EXPECT_EQ(row_text(1, 2)[0], '1');
  EXPECT_EQ(row_text(1, 0).substr(0, 11), std::string(10, ' ') + "x");
  // The direction 7 counts as down, like any value but 1, though with 0 lines no row is copied
  // either way.
  scroll_window(0, 0x70, 10, 5, 11, 6, 7);  // 0 lines blanks the rectangle
  EXPECT_EQ(row_text(1, 10).substr(4, 4), "x  x");
  EXPECT_EQ(screen().pages[1].cells[11][6].attribute, 0x70);
}

TEST_F(Pages, VideoModeClearsAllPages) {
  // Starting from page 3 makes the later check for page 0 meaningful.
  set_page(3);
  set_video_mode(TEXT_MODE);
  uint8_t mode, page;
  get_video_mode(mode);
  get_page(page);
  EXPECT_EQ(mode, TEXT_MODE);
  EXPECT_EQ(page, 0);
  for (int p = 0; p < PAGES; ++p)
    EXPECT_EQ(row_text(static_cast<uint8_t>(p), 7), std::string(80, ' '));
}

TEST_F(Pages, TeletypeAdvancesTheVisibleCursor) {
  set_page(0);
  // "a" and "b" fill columns 78 and 79, and the cursor wraps to row 24, the last one, so nothing
  // scrolls yet.
  set_cursor(0, 23, 78);
  teletype_write('a');
  teletype_write('b');
  uint8_t row, col;
  get_cursor(0, row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row_text(0, 23).substr(78), "ab");
  // A backspace at column 0 stays there instead of going back to the row above.
  teletype_write('\b');
  get_cursor(0, row, col);
  EXPECT_EQ(col, 0);
}

}  // namespace
