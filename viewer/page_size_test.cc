// The viewer at the terminal's size: a page of 120 by 40 or 200 by 60 uses
// all its rows and columns, a resize in the middle of a run lays every
// page out anew with the cursor's line kept in its place, and the pages of
// 80 by 25 come back cell for cell.
#include <string>
#include <vector>

#include "key_decoder.h"
#include "keyboard.h"
#include "page_size.h"
#include "pages.h"
#include "print/print_menu.h"
#include "prompt_line.h"
#include "rendering.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::double_line;
using viewer_testing::ViewerTest;

class PageSize : public ViewerTest {
 protected:
  // Runs the key loop over the script so far, then Esc and "y".
  void run() { run_loop({}); }
  std::vector<std::string> rows_of(int page) {
    std::vector<std::string> rows;
    for (int r = 0; r < console::rows(); ++r) rows.push_back(row_text(page, r));
    return rows;
  }
  // The row of the cursor bar on any page row (-1: none).
  int bar() {
    for (int r = PAGE_FIRST_ROW; r <= PAGE_LAST_ROW; ++r)
      if (console::screen().pages[0].cells[r][0].attribute == console::ATTR_HIGHLIGHT) return r;
    return -1;
  }
};

// Started on a larger terminal, the frame spans the width (the header's
// fields at the row's end), the page takes every row between, and the
// foot keeps to the last rows.
TEST_F(PageSize, LargerPagesUseEveryRowAndColumn) {
  start(viewer_testing::numbered_program(200));
  run();
  std::vector<std::string> small = rows_of(0);
  struct Size {
    int rows, columns;
  } sizes[] = {{40, 120}, {60, 200}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.columns);
    restart();
    console::set_screen_size(size.rows, size.columns);
    start(viewer_testing::numbered_program(200));
    run();
    int wider = size.columns - 80;
    std::vector<std::string> large = rows_of(0);
    ASSERT_EQ(large.size(), static_cast<size_t>(size.rows));
    for (int r : {0, 1}) EXPECT_EQ(large[r], small[r] + std::string(wider, ' '));
    EXPECT_EQ(large[2].substr(0, 45), small[2].substr(0, 45));
    EXPECT_EQ(large[2].substr(45, wider), std::string(wider, ' '));
    EXPECT_EQ(large[2].substr(45 + wider), small[2].substr(45));
    EXPECT_EQ(large[3], small[3] + double_line(wider));
    EXPECT_EQ(page_numbers(0).size(), 18u);  // the fixture's rows 4 to 21
    for (int r = 4; r < size.rows - 3; ++r) EXPECT_EQ(first_number(0, r), r - 3) << r;
    EXPECT_EQ(bottom_number(0), size.rows - 7);
    EXPECT_EQ(large[size.rows - 3], double_line(size.columns));
    EXPECT_EQ(row_trimmed(0, size.rows - 2), ">");
    EXPECT_EQ(row_trimmed(0, size.rows - 1), "Status:");
    // A page down goes on by the larger page.
    press(console::SCAN_PGDN);
    EXPECT_EQ(top_number(0), size.rows - 6);
  }
}

// A resize between two keys: every page is laid out for the new size at
// once, the current one painted before the next key, each keeping its
// cursor's line on the row it had; a page too short for that row puts the
// cursor on its last row. Back at 80 by 25 the page is as it was.
TEST_F(PageSize, AResizeKeepsTheCursorsPlace) {
  start(viewer_testing::numbered_program(200));
  cursor_to(LOGICAL_TREE, 20);
  state.cursor_line[LOGICAL_TREE] = line_numbered(LOGICAL_TREE, 30);  // row 14
  paint_page(state, LOGICAL_TREE);
  enter_view(PHYSICAL_TREE);
  cursor_to(PHYSICAL_TREE, 40);
  enter_view(LOGICAL_TREE);
  run();
  std::vector<std::string> before = rows_of(0);
  ASSERT_EQ(bar(), 14);

  console::script_resize(40, 120);
  run();
  EXPECT_EQ(top_number(LOGICAL_TREE), 20);
  EXPECT_EQ(cursor_number(LOGICAL_TREE), 30);
  EXPECT_EQ(bar(), 14);
  EXPECT_EQ(bottom_number(LOGICAL_TREE), 52);  // 33 lines
  EXPECT_EQ(first_number(0, 36), 52);
  EXPECT_EQ(bottom_number(PHYSICAL_TREE), 72);  // a hidden view too
  EXPECT_EQ(first_number(PHYSICAL_TREE, 36), 72);
  EXPECT_EQ(row_trimmed(PHYSICAL_TREE, 38), ">");

  // The cursor on row 34, below the last row of 25: it comes to row 21.
  state.cursor_line[LOGICAL_TREE] = line_numbered(LOGICAL_TREE, 50);
  paint_page(state, LOGICAL_TREE);
  console::script_resize(25, 80);
  run();
  EXPECT_EQ(cursor_number(LOGICAL_TREE), 50);
  EXPECT_EQ(bar(), 21);
  EXPECT_EQ(top_number(LOGICAL_TREE), 33);
  EXPECT_EQ(bottom_number(LOGICAL_TREE), 50);

  // Back where it started, the screen is the same, cell for cell.
  cursor_to(LOGICAL_TREE, 20);
  state.cursor_line[LOGICAL_TREE] = line_numbered(LOGICAL_TREE, 30);
  paint_page(state, LOGICAL_TREE);
  console::script_resize(60, 200);
  console::script_resize(25, 80);
  run();
  EXPECT_EQ(rows_of(0), before);
}

// A window open at the resize keeps what it shows; its prompt line moves to
// the new last rows with the page's foot.
TEST_F(PageSize, AWindowsPromptMovesWithTheFoot) {
  start();
  console::write_string(0, "Press ESC to exit ", PROMPT_ROW, PROMPT_COLUMN);
  console::clear_to_eol(0, 10, 0, console::ATTR_NORMAL);
  console::write_string(0, "a window's line", 10, 0);
  console::set_cursor(0, PROMPT_ROW, 19);
  console::set_screen_size(40, 120);
  EXPECT_EQ(row_trimmed(0, 38), ">Press ESC to exit");
  EXPECT_EQ(row_trimmed(0, 10), "a window's line");  // the current page waits
  EXPECT_EQ(row_trimmed(0, 23), "");
  EXPECT_EQ(row_text(0, 37), double_line(120));
  uint8_t row, column;
  console::get_cursor(0, row, column);
  EXPECT_EQ(row, 38);
  EXPECT_EQ(column, 19);
  EXPECT_TRUE(state.page_stale);
}

// Long names whole on a wide page: a tree line and the typed name.
TEST_F(PageSize, LongNamesWholeOnAWidePage) {
  std::string name = "f" + std::string(149, 'n');
  console::set_screen_size(60, 200);
  start({{"long.c", "int main()\n{\n  " + name + "();\n}\n" + name + "() { }\n"}});
  run();
  EXPECT_EQ(row_trimmed(0, 5), "3          " + name);
  // The prompt's field runs to column 198: the 150 characters after the
  // question fit whole.
  console::clear_to_eol(0, PROMPT_ROW, 0, console::ATTR_NORMAL);
  console::set_cursor(0, PROMPT_ROW, 48);
  type((name + "\r").c_str());
  EditedText typed;
  EXPECT_EQ(edit_line(0, typed), ANSWER_GIVEN);
  EXPECT_EQ(row_trimmed(0, PROMPT_ROW), std::string(48, ' ') + name);
}

// The print menu's columns are half the row each: on a wide page the long
// names of a program of many files show whole.
TEST_F(PageSize, PrintMenuNamesWholeOnAWidePage) {
  console::set_screen_size(60, 200);
  start();
  analyser::SourceSet many;
  std::vector<std::string> names;
  for (int i = 0; i < 25; ++i) {
    names.push_back("drivers/net/ethernet/vendor/part" + std::to_string(i) + "/file.c");
    analyser::add_source_name(many, names.back().c_str());
  }
  draw_print_menu(LOGICAL_TREE, many, 0);
  std::string left = row_text(0, 5).substr(0, 100);
  EXPECT_EQ(left.substr(0, left.find_last_not_of(' ') + 1), "0.  " + names[0]);
  EXPECT_EQ(row_trimmed(0, 5).substr(100), "13. " + names[13]);
  EXPECT_EQ(row_trimmed(0, 12).substr(100), "25. Physical Tree");
}

// A resize while a name is typed: the question and what was typed so far
// move to the new prompt line, and typing goes on there.
TEST_F(PageSize, TypingGoesOnAtTheMovedPromptLine) {
  start(viewer_testing::numbered_program(100));
  run();
  type("c1");
  console::script_resize(40, 120);
  type("0\r");
  prompt_name(0, state, PROMPT_FIND_NAME);
  EXPECT_STREQ(state.find_name, "c10");
  EXPECT_EQ(row_trimmed(0, 38), ">");  // answered: the question blanked
  // Back to 80 by 25 in the middle of an answer (typed from the question's
  // last blank on, as every answer is).
  console::write_string(0, "Enter function name, label, or ESC to cancel: ", PROMPT_ROW,
                        PROMPT_COLUMN);
  type("c2");
  console::script_resize(25, 80);
  type("x\x1b");
  EditedText typed;
  EXPECT_EQ(edit_line(0, typed), ANSWER_ESC);
  EXPECT_EQ(row_trimmed(0, 23), ">Enter function name, label, or ESC to cancel:c2x");
  EXPECT_EQ(row_trimmed(0, 38), "");
}

}  // namespace
