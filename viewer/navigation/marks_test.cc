// Page marks: Ctrl Home with Ctrl End (mark A), H with E (mark B), in the
// tree views and the file views, and what a load of another file does.
#include "keyboard.h"
#include "navigation/marks.h"
#include "rendering.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

class Marks : public ViewerTest {};

TEST_F(Marks, StoredAndShownAgain) {
  struct Case {
    int view;
    uint8_t mark, show;
  } cases[] = {
      {LOGICAL_TREE, console::SCAN_CTRL_HOME, console::SCAN_CTRL_END},
      {LOGICAL_TREE, console::SCAN_H, console::SCAN_E},
      {LOGICAL_FILE, console::SCAN_CTRL_HOME, console::SCAN_CTRL_END},
      {PHYSICAL_TREE, console::SCAN_H, console::SCAN_E},
      {PHYSICAL_FILE, console::SCAN_H, console::SCAN_E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    restart();
    start(viewer_testing::numbered_program(100));
    enter_view(c.view);
    press(c.show);  // nothing stored: nothing happens
    EXPECT_EQ(top_number(c.view), 1);
    EXPECT_EQ(status(c.view), "");
    press({console::SCAN_PGDN, c.mark, console::SCAN_PGDN, console::SCAN_PGDN});
    EXPECT_EQ(top_number(c.view), 55);
    press(c.show);
    EXPECT_EQ(top_number(c.view), 19);  // the marked line on row 4
    EXPECT_EQ(bottom_number(c.view), 36);
    EXPECT_EQ(first_number(c.view, 4), 19);
    EXPECT_EQ(cursor_number(c.view), 1);  // the cursor stays
    EXPECT_EQ(bar_row(c.view), -1);       // and is not on that page
  }
}

TEST_F(Marks, TheTwoMarksAreIndependent) {
  start(viewer_testing::numbered_program(100));
  enter_view(LOGICAL_TREE);
  press({console::SCAN_CTRL_HOME, console::SCAN_PGDN, console::SCAN_H, console::SCAN_PGDN});
  press(console::SCAN_CTRL_END);
  EXPECT_EQ(top_number(LOGICAL_TREE), 1);
  EXPECT_EQ(bar_row(LOGICAL_TREE), 4);  // the cursor is on the marked page
  press(console::SCAN_E);
  EXPECT_EQ(top_number(LOGICAL_TREE), 19);
  press({console::SCAN_PGDN, console::SCAN_H, console::SCAN_CTRL_END});
  EXPECT_EQ(top_number(LOGICAL_TREE), 1);  // A as it was
}

TEST_F(Marks, AnotherFileLoadedKeepsTheMarksFile) {
  start();
  enter_view(LOGICAL_FILE);
  press(console::SCAN_CTRL_HOME);
  enter_view(LOGICAL_TREE);
  cursor_to(LOGICAL_TREE, "log_line");
  press(console::SCAN_F2);  // util.c into the Logical File
  ASSERT_EQ(state.view, LOGICAL_FILE);
  ASSERT_STREQ(state.logical_file_name, "util.c");
  EXPECT_TRUE(state.mark_a[LOGICAL_FILE].empty());
  // The marks' lines were freed, but their file is known: another file's
  // marks are refused with the message, and the page stays.
  // A mark never stored (H) still says nothing.
  int top = top_number(LOGICAL_FILE);
  press(console::SCAN_E);
  EXPECT_EQ(status(LOGICAL_FILE), "");
  press(console::SCAN_CTRL_END);
  EXPECT_EQ(status(LOGICAL_FILE), "Different logical file");
  EXPECT_EQ(top_number(LOGICAL_FILE), top);
}

TEST_F(Marks, MarkOfAnotherFileIsRefused) {
  struct Case {
    int view;
    const char* message;
  } cases[] = {
      {LOGICAL_FILE, "Different logical file"},
      {PHYSICAL_FILE, "Different physical file"},
  };
  for (const Case& c : cases) {
    restart();
    start(viewer_testing::numbered_program(100));
    enter_view(c.view);
    press({console::SCAN_PGDN, console::SCAN_CTRL_HOME, console::SCAN_PGDN});
    // A mark set while the view held a file of another name.
    char* name = c.view == LOGICAL_FILE ? state.logical_file_name : state.physical_file_name;
    name[0] = 'X';
    press(console::SCAN_CTRL_END);
    EXPECT_EQ(status(c.view), c.message);
    EXPECT_EQ(top_number(c.view), 37);
  }
}

}  // namespace
