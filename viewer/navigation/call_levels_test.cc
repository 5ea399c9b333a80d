// F7 with F9 and F10: the call level dialogue with each kind of answer,
// and the cursor moves under each level mode, across page edges, and in
// the views that ignore the selection.
#include <algorithm>
#include <string>
#include <vector>

#include "keyboard.h"
#include "navigation/call_levels.h"
#include "rendering.h"
#include "view_lines.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

// The Logical Tree of two_file_program: main (level 0), then for each of
// f01, f02, ... the call (level 1) and its log_line call (level 2).
class CallLevels : public ViewerTest {
 public:
  // The cursor's entry as "name/level".
  std::string cursor_entry() {
    const analyser::TreeEntry* e = state.cursor_line[LOGICAL_TREE].entry;
    return e ? std::string(e->name) + "/" + std::to_string(e->level) : "none";
  }
  bool saw(const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  }
};

TEST_F(CallLevels, TheDialogue) {
  struct Case {
    const char* typed;
    bool cancelled;
    int16_t mode, level;
    const char* message;  // seen on the status line while asking again
  } cases[] = {
      {"1\r0\r", false, 1, 0, nullptr},
      {"3\r1\r", false, 3, 1, nullptr},
      {"2\r2\r", false, 2, 2, nullptr},
      {"4\r2\r1\r", false, 2, 1, "Press 1, 2, or 3."},
      {"x\r1\r1\r", false, 1, 1, "Press 1, 2, or 3."},
      {"\r\b1\r\r1\r", false, 1, 1, nullptr},  // Enter and Backspace ask again
      {"1\r3\r0\r", false, 1, 0, "Invalid call level"},
      {"1\r-1\r0\r", false, 1, 0, "Invalid call level"},
      {"1\rz\r2\r", false, 1, 2, "Invalid call level"},
      {"\x1b", true, 2, 2, nullptr},
      {"3\r\x1b", true, 2, 2, nullptr},  // the mode goes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    restart();
    start();
    ASSERT_EQ(state.max_level, 2);
    watch(0, c.typed);
    bool cancelled = select_call_level(state, LOGICAL_TREE);
    stop_watching();
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(state.level_mode, c.mode);
    EXPECT_EQ(state.selected_level, c.level);
    EXPECT_EQ(saw(watched_status, "Press 1, 2, or 3."),
              c.message && std::string(c.message) == "Press 1, 2, or 3.");
    EXPECT_EQ(saw(watched_status, "Invalid call level"),
              c.message && std::string(c.message) == "Invalid call level");
    EXPECT_EQ(watched_prompt.front(),
              ">Enter: 1. Select a level. 2. Select levels <= 2  3. Select levels >= 0 :");
    if (!c.cancelled) {
      EXPECT_TRUE(saw(watched_prompt,
                      ">Enter current call level or ESC to cancel.  Max call level is 2 :"));
    }
    EXPECT_EQ(row_trimmed(0, PROMPT_ROW), ">");
    EXPECT_EQ(status(0), "");
  }
}

TEST_F(CallLevels, F7OnlyInTheLogicalTreeOrFromThePrintMenu) {
  start();
  enter_view(PHYSICAL_FILE);
  press(console::SCAN_F7);
  EXPECT_EQ(status(PHYSICAL_FILE),
            "Maximum Call Level can only be used on Logical Tree or Print Menu");
  EXPECT_EQ(row_trimmed(PHYSICAL_FILE, PROMPT_ROW), ">");
  EXPECT_EQ(state.last_key, console::SCAN_F7);
  // Started with another key in last_key, the dialogue runs in any view.
  state.last_key = console::SCAN_PRTSC;
  type("1\r1\r");
  EXPECT_FALSE(select_call_level(state, PHYSICAL_FILE));
  EXPECT_EQ(state.level_mode, 1);
  EXPECT_EQ(state.selected_level, 1);
}

TEST_F(CallLevels, MovesUnderEachSelection) {
  struct Case {
    const char* name;
    int16_t mode, level;
    const char* start;  // the cursor's entry (name, then its first one)
    uint8_t key;
    int presses;
    std::string stop;
    const char* message;
  } cases[] = {
      {"at start: the next line", 2, 2, "main", console::SCAN_F10, 1, "f01/1", ""},
      {"at start: twice", 2, 2, "main", console::SCAN_F10, 2, "log_line/2", ""},
      {"one level, 2", 1, 2, "main", console::SCAN_F10, 1, "log_line/2", ""},
      {"up to 1", 2, 1, "main", console::SCAN_F10, 2, "f02/1", ""},
      {"from 0: every line", 3, 0, "main", console::SCAN_F10, 2, "log_line/2", ""},
      {"from 2", 3, 2, "f01", console::SCAN_F10, 2, "log_line/2", ""},
      {"up to 1, back", 2, 1, "f03", console::SCAN_F9, 1, "f02/1", ""},
      {"one level 0: none below main", 1, 0, "main", console::SCAN_F10, 1, "log_line/2",
       "No more function names can be found at the current call level"},
      {"one level 0: none above", 1, 0, "f02", console::SCAN_F9, 1, "main/0", ""},
      {"up to 0: none", 2, 0, "f01", console::SCAN_F10, 1, "log_line/2",
       "No more function names can be found at entered level or less"},
      {"from 2: none above f01", 3, 2, "f01", console::SCAN_F9, 1, "main/0",
       "No more function names can be found at entered level or greater"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start();
    state.level_mode = c.mode;
    state.selected_level = c.level;
    cursor_to(LOGICAL_TREE, c.start);
    for (int i = 0; i < c.presses; ++i) press(c.key);
    EXPECT_EQ(cursor_entry(), c.stop);
    EXPECT_EQ(status(0), c.message);
    EXPECT_TRUE(cursor_on_page(state, LOGICAL_TREE));
    EXPECT_NE(bar_row(0), -1);
  }
}

TEST_F(CallLevels, RunningOutGoesBackToTheLastStop) {
  start();
  state.level_mode = 1;
  state.selected_level = 1;
  cursor_to(LOGICAL_TREE, "f29");
  press(console::SCAN_F10);
  EXPECT_EQ(cursor_entry(), "f30/1");
  EXPECT_EQ(state.last_accepted, state.cursor_line[LOGICAL_TREE].entry);
  press(console::SCAN_F10);  // only f30's log_line is left below
  EXPECT_EQ(cursor_entry(), "f30/1");
  EXPECT_EQ(status(0), "No more function names can be found at the current call level");
  EXPECT_TRUE(cursor_on_page(state, LOGICAL_TREE));
  // The stop far behind: the cursor runs to the end, then returns, and the
  // page shown starts at it.
  state.selected_level = 0;
  press(console::SCAN_F9);  // main: a stop at level 0
  EXPECT_EQ(cursor_entry(), "main/0");
  state.last_accepted = state.cursor_line[LOGICAL_TREE].entry;
  press(console::SCAN_F10);
  EXPECT_EQ(cursor_entry(), "main/0");
  EXPECT_EQ(top_number(LOGICAL_TREE), 2);
  EXPECT_EQ(bar_row(0), 4);
}

TEST_F(CallLevels, PageEdges) {
  struct Case {
    const char* name;
    int view;
    int16_t mode;
    int cursor;  // the line; the page starts 17 lines before (F10) or at it (F9)
    uint8_t key;
    int top, bar;
  } cases[] = {
      {"F10 on the last row", PHYSICAL_TREE, 2, 18, console::SCAN_F10, 19, 4},
      {"F10 on the last row near the end", LOGICAL_FILE, 2, 95, console::SCAN_F10, 84, 16},
      {"F9 on the first row", LOGICAL_FILE, 2, 40, console::SCAN_F9, 22, 21},
      {"F9 on the first row near the start", PHYSICAL_FILE, 2, 10, console::SCAN_F9, 1, 12},
      {"F10 in the Logical Tree", LOGICAL_TREE, 3, 18, console::SCAN_F10, 19, 4},
      {"F9 in the Logical Tree", LOGICAL_TREE, 3, 40, console::SCAN_F9, 22, 21},
  };
  for (int mode : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode ? " (scroll mode)" : " (page mode)"));
      restart();
      start(viewer_testing::numbered_program(101));
      enter_view(c.view);
      state.scroll_mode = static_cast<int16_t>(mode);
      state.level_mode = c.mode;
      state.selected_level = 0;
      cursor_to(c.view, c.cursor);
      if (c.key == console::SCAN_F10) {
        state.page_top[c.view] = line_numbered(c.view, c.cursor - 17);
        set_page_bottom(state, c.view);
      }
      press(c.key);
      EXPECT_EQ(top_number(c.view), c.top);
      EXPECT_EQ(bar_row(c.view), c.bar);
      EXPECT_EQ(first_number(c.view, 4), c.top);
    }
  }
}

TEST_F(CallLevels, OtherViewsIgnoreTheSelection) {
  start();
  state.level_mode = 1;
  state.selected_level = 0;
  enter_view(PHYSICAL_TREE);
  press(console::SCAN_F10);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "f01");
  EXPECT_EQ(status(PHYSICAL_TREE), "");
  cursor_to(PHYSICAL_TREE, 2);
  state.cursor_line[PHYSICAL_TREE] = first_line_of(state, PHYSICAL_TREE);
  press(console::SCAN_F9);  // at the first line: nothing, no message
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE], first_line_of(state, PHYSICAL_TREE));
  EXPECT_EQ(status(PHYSICAL_TREE), "");
}

}  // namespace
