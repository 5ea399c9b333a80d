// Scrolling and paging of a view, and the view-line steps under them: key
// sequences on a short and a long list, in scroll mode and in page mode,
// with the page and the cursor bar they must leave.
#include <string>
#include <vector>

#include "keyboard.h"
#include "navigation/scrolling.h"
#include "pages.h"
#include "rendering.h"
#include "view_lines.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

class Scrolling : public ViewerTest {
 public:
  // Rows 4 to 21 should hold the lines first..last, then blanks.
  static std::vector<int> expected_page(int first, int last) {
    std::vector<int> rows;
    for (int n = first; n <= last; ++n) rows.push_back(n);
    rows.resize(18, -1);
    return rows;
  }
};

struct Case {
  const char* name;
  int lines;   // of the numbered program: the file has this many lines
  int cursor;  // the line the cursor (and the page) is put on first
  std::vector<uint8_t> keys;
  int top, bottom;  // the page left, by line number
  int bar;          // the row of the cursor bar, -1: off the page
};

// The file view (lines 1..n) and the Logical Tree (entries 1..n-1) differ
// only where the short-page rule says so.
void run_cases(Scrolling& t, int view, const std::vector<Case>& cases);

TEST_F(Scrolling, KeysOnTheLogicalFile) {
  using namespace console;
  std::vector<Case> cases = {
      // A list shorter than a page stays on rows 4 to 13 whatever is pressed.
      {"short: Up", 10, 1, {SCAN_UP}, 1, 10, 4},
      {"short: Down", 10, 1, {SCAN_DOWN}, 1, 10, 4},
      {"short: PgUp", 10, 1, {SCAN_PGUP}, 1, 10, 4},
      {"short: PgDn", 10, 1, {SCAN_PGDN}, 1, 10, 4},
      {"short: Alt+", 10, 1, {SCAN_ALT_PLUS}, 1, 10, 4},
      {"short: Alt-", 10, 1, {SCAN_ALT_MINUS}, 1, 10, 4},
      {"short: End", 10, 5, {SCAN_ALT_PLUS, SCAN_END}, 1, 10, 4},
      // A long list.
      {"Down takes the cursor off", 100, 1, {SCAN_DOWN}, 2, 19, -1},
      {"Up brings it back", 100, 1, {SCAN_DOWN, SCAN_UP}, 1, 18, 4},
      {"PgDn", 100, 1, {SCAN_PGDN}, 19, 36, -1},
      {"PgDn PgDn PgUp", 100, 1, {SCAN_PGDN, SCAN_PGDN, SCAN_PGUP}, 19, 36, -1},
      {"PgUp from top 10", 100, 10, {SCAN_PGUP}, 1, 18, 13},
      {"Alt-", 100, 1, {SCAN_ALT_MINUS}, 83, 100, -1},
      {"Alt- then Down", 100, 1, {SCAN_ALT_MINUS, SCAN_DOWN}, 83, 100, -1},
      {"Alt- then PgDn", 100, 1, {SCAN_ALT_MINUS, SCAN_PGDN}, 83, 100, -1},
      {"Alt- then Alt+", 100, 50, {SCAN_ALT_MINUS, SCAN_ALT_PLUS}, 1, 18, -1},
      {"Home near the end: a short page", 100, 95, {}, 95, 100, 4},
      {"Up fills the short page and one more", 100, 95, {SCAN_UP}, 82, 99, 17},
      {"Up on a short page of 17", 100, 84, {SCAN_UP}, 82, 99, 6},
      {"Home after paging", 100, 30, {SCAN_PGDN, SCAN_HOME}, 30, 47, 4},
      {"End", 100, 1, {SCAN_PGDN, SCAN_END}, 19, 36, 4},
  };
  run_cases(*this, LOGICAL_FILE, cases);
}

TEST_F(Scrolling, KeysOnTheLogicalTree) {
  using namespace console;
  // 101 lines: entries for lines 1 to 100.
  std::vector<Case> cases = {
      {"short: PgDn", 10, 1, {SCAN_PGDN}, 1, 9, 4},
      {"short: Alt-", 10, 1, {SCAN_ALT_MINUS}, 1, 9, 4},
      {"PgDn", 101, 1, {SCAN_PGDN}, 19, 36, -1},
      {"Alt-", 101, 1, {SCAN_ALT_MINUS}, 83, 100, -1},
      // With the cursor on the short page, Up only fills it.
      {"Up with the cursor on the short page", 101, 95, {SCAN_UP}, 83, 100, 16},
      {"Up on a short page of 17", 101, 84, {SCAN_UP}, 83, 100, 5},
  };
  run_cases(*this, LOGICAL_TREE, cases);
}

void run_cases(Scrolling& t, int view, const std::vector<Case>& cases) {
  for (int mode : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode ? " (scroll mode)" : " (page mode)"));
      t.restart();
      t.start(viewer_testing::numbered_program(c.lines));
      t.enter_view(view);
      t.state.scroll_mode = static_cast<int16_t>(mode);
      t.cursor_to(view, c.cursor);
      for (uint8_t key : c.keys) t.press(key);
      EXPECT_EQ(t.top_number(view), c.top);
      EXPECT_EQ(t.bottom_number(view), c.bottom);
      EXPECT_EQ(ViewerTest::page_numbers(view), Scrolling::expected_page(c.top, c.bottom));
      EXPECT_EQ(ViewerTest::bar_row(view), c.bar);
      EXPECT_EQ(t.state.scroll_mode, mode);  // the arrows give it back
    }
  }
}

TEST_F(Scrolling, ShortPageRuleWithTheCursorOffTheShortPage) {
  start(viewer_testing::numbered_program(101));
  enter_view(LOGICAL_TREE);
  cursor_to(LOGICAL_TREE, 10);
  // The page on the last 6 entries, the cursor far before them.
  state.page_top[LOGICAL_TREE] = line_numbered(LOGICAL_TREE, 95);
  set_page_bottom(state, LOGICAL_TREE);
  press(console::SCAN_UP);
  EXPECT_EQ(top_number(LOGICAL_TREE), 82);
  EXPECT_EQ(bottom_number(LOGICAL_TREE), 99);
  EXPECT_EQ(page_numbers(LOGICAL_TREE), expected_page(82, 99));
}

TEST_F(Scrolling, PageInvariantAndCursorOnPage) {
  start(viewer_testing::numbered_program(30));
  enter_view(LOGICAL_FILE);
  cursor_to(LOGICAL_FILE, 20);
  EXPECT_EQ(bottom_number(LOGICAL_FILE), 30);
  EXPECT_TRUE(cursor_on_page(state, LOGICAL_FILE));
  state.page_top[LOGICAL_FILE] = line_numbered(LOGICAL_FILE, 1);
  set_page_bottom(state, LOGICAL_FILE);
  EXPECT_EQ(bottom_number(LOGICAL_FILE), 18);
  EXPECT_FALSE(cursor_on_page(state, LOGICAL_FILE));
  state.cursor_line[LOGICAL_FILE] = line_numbered(LOGICAL_FILE, 18);
  EXPECT_TRUE(cursor_on_page(state, LOGICAL_FILE));
  EXPECT_TRUE(is_first_line(LOGICAL_FILE, first_line_of(state, LOGICAL_FILE)));
  EXPECT_TRUE(is_last_line(LOGICAL_FILE, last_line_of(state, LOGICAL_FILE)));
  EXPECT_EQ(last_line_of(state, LOGICAL_FILE).text->line_number, 30);
}

// The pictures the terminal is given while a key runs: the first number on
// row 4 of the visible page each time the keyboard is looked at.
std::vector<int>* pictures = nullptr;
void picture_pump(int) { pictures->push_back(ViewerTest::first_number(1, 4)); }

TEST_F(Scrolling, ScrollModeShowsEveryStepPageModeOnlyTheEnd) {
  start(viewer_testing::numbered_program(100));
  enter_view(LOGICAL_FILE);
  std::vector<int> seen;
  pictures = &seen;
  console::keyboard().scripted = false;
  console::set_input_pump(picture_pump);
  state.scroll_mode = 1;
  press(console::SCAN_PGDN);
  // Each step looks for a key first, so the step before it has reached
  // the terminal.
  std::vector<int> steps;
  for (int top = 1; top <= 18; ++top) steps.push_back(top);
  EXPECT_EQ(seen, steps);
  seen.clear();
  state.scroll_mode = 0;
  press(console::SCAN_PGDN);
  EXPECT_TRUE(seen.empty());
  console::set_input_pump(nullptr);
  console::keyboard().scripted = true;
  EXPECT_EQ(page_numbers(LOGICAL_FILE), expected_page(37, 54));
}

TEST_F(Scrolling, WaitingKeyStopsTheLineByLineDrawing) {
  start(viewer_testing::numbered_program(100));
  enter_view(LOGICAL_FILE);
  state.scroll_mode = 1;
  uint16_t held = console::key_word(console::SCAN_PGDN, 0);
  console::push_key(held);
  press(console::SCAN_PGDN);
  EXPECT_EQ(state.scroll_mode, 0);  // the rest of the command painted once
  EXPECT_EQ(page_numbers(LOGICAL_FILE), expected_page(19, 36));
  ASSERT_EQ(console::keyboard().buffer.size(), 1u);  // the key stays for the loop
  EXPECT_EQ(console::keyboard().buffer.front(), held);
}

TEST_F(Scrolling, ArrowsScrollInPageMode) {
  start(viewer_testing::numbered_program(100));
  enter_view(LOGICAL_FILE);
  state.scroll_mode = 0;
  press(console::SCAN_DOWN);
  EXPECT_EQ(page_numbers(LOGICAL_FILE), expected_page(2, 19));
  EXPECT_EQ(state.scroll_mode, 0);
  press(console::SCAN_UP);
  EXPECT_EQ(page_numbers(LOGICAL_FILE), expected_page(1, 18));
  EXPECT_EQ(bar_row(LOGICAL_FILE), 4);  // the bar on the line that came in
  EXPECT_TRUE(row_all(LOGICAL_FILE, 4, console::ATTR_HIGHLIGHT));
  EXPECT_TRUE(row_all(LOGICAL_FILE, 5, console::ATTR_NORMAL));
}

TEST_F(Scrolling, EndRecordsTheLogicalTreeCursor) {
  start(viewer_testing::numbered_program(100));
  enter_view(PHYSICAL_TREE);
  EXPECT_EQ(state.last_accepted, nullptr);
  press(console::SCAN_PGDN);
  press(console::SCAN_END);
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE], state.page_top[PHYSICAL_TREE]);
  EXPECT_EQ(state.last_accepted, state.cursor_line[LOGICAL_TREE].entry);
  EXPECT_NE(state.last_accepted, nullptr);
}

}  // namespace
