// Find: F8 stores what to look for, KeyPad+ and KeyPad- move the cursor
// of the current view to the next or previous match, within a page and
// across pages, in both display modes, with the messages of each view.
#include <cstring>
#include <string>
#include <vector>

#include "keyboard.h"
#include "navigation/find.h"
#include "rendering.h"
#include "view_lines.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

class Find : public ViewerTest {};

// In the numbered program, "5 */" is on lines 5, 15, 25, ..., 95.
TEST_F(Find, StringsInTheFileViews) {
  struct Case {
    const char* name;
    int cursor;                 // where the cursor starts
    int page;                   // and the page
    std::vector<uint8_t> keys;  // KeyPad+ and KeyPad-
    int found;                  // the cursor afterwards
    int top;                    // the page afterwards
    const char* message;
  } cases[] = {
      {"next on the same page", 1, 1, {console::SCAN_KEYPAD_PLUS}, 5, 1, ""},
      {"twice on the same page",
       1,
       1,
       {console::SCAN_KEYPAD_PLUS, console::SCAN_KEYPAD_PLUS},
       15,
       1,
       ""},
      {"across the page end",
       1,
       1,
       {console::SCAN_KEYPAD_PLUS, console::SCAN_KEYPAD_PLUS, console::SCAN_KEYPAD_PLUS},
       25,
       19,
       ""},
      {"back across the page start", 20, 20, {console::SCAN_KEYPAD_MINUS}, 15, 2, ""},
      {"previous on the same page", 20, 10, {console::SCAN_KEYPAD_MINUS}, 15, 10, ""},
      {"nothing more after the last",
       95,
       95,
       {console::SCAN_KEYPAD_PLUS},
       95,
       95,
       "No more strings can be found"},
      {"nothing before the first",
       5,
       5,
       {console::SCAN_KEYPAD_MINUS},
       5,
       5,
       "No more strings can be found"},
      {"nothing more from the last line",
       100,
       100,
       {console::SCAN_KEYPAD_PLUS},
       100,
       100,
       "No more strings can be found"},
  };
  for (int mode : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode ? " (scroll mode)" : " (page mode)"));
      restart();
      start(viewer_testing::numbered_program(100));
      std::strcpy(state.search_string, "5 */");
      enter_view(LOGICAL_FILE);
      state.scroll_mode = static_cast<int16_t>(mode);
      cursor_to(LOGICAL_FILE, c.cursor);
      state.page_top[LOGICAL_FILE] = line_numbered(LOGICAL_FILE, c.page);
      set_page_bottom(state, LOGICAL_FILE);
      for (uint8_t key : c.keys) press(key);
      EXPECT_EQ(cursor_number(LOGICAL_FILE), c.found);
      EXPECT_EQ(top_number(LOGICAL_FILE), c.top);
      EXPECT_EQ(first_number(LOGICAL_FILE, 4), c.top);
      EXPECT_EQ(bar_row(LOGICAL_FILE), 4 + c.found - c.top);
      EXPECT_EQ(status(LOGICAL_FILE), c.message);
    }
  }
}

TEST_F(Find, FarMatchAndTheWayBack) {
  start(viewer_testing::numbered_program(100));
  std::strcpy(state.search_string, "c77(");
  enter_view(PHYSICAL_FILE);
  press(console::SCAN_KEYPAD_PLUS);
  EXPECT_EQ(cursor_number(PHYSICAL_FILE), 77);
  EXPECT_EQ(top_number(PHYSICAL_FILE), 73);  // four page moves; 77 on that page
  EXPECT_EQ(bottom_number(PHYSICAL_FILE), 90);
  EXPECT_EQ(bar_row(PHYSICAL_FILE), 8);
  // Nothing earlier: back where it was, after going back over four pages.
  press(console::SCAN_KEYPAD_MINUS);
  EXPECT_EQ(cursor_number(PHYSICAL_FILE), 77);
  EXPECT_EQ(top_number(PHYSICAL_FILE), 73);
  EXPECT_EQ(bottom_number(PHYSICAL_FILE), 90);
  EXPECT_EQ(status(PHYSICAL_FILE), "No more strings can be found");
}

TEST_F(Find, NamesInTheTreeViews) {
  start(viewer_testing::numbered_program(100));
  type("c50\r");
  press(console::SCAN_F8);  // in the Logical Tree: a name
  EXPECT_STREQ(state.find_name, "c50");
  EXPECT_EQ(state.last_key, console::SCAN_F8);
  EXPECT_EQ(top_number(LOGICAL_TREE), 1);  // F8 moves nothing
  press(console::SCAN_KEYPAD_PLUS);
  EXPECT_EQ(cursor_number(LOGICAL_TREE), 50);
  EXPECT_EQ(state.last_accepted, nullptr);  // find leaves it alone
  // The same name serves the Physical Tree.
  enter_view(PHYSICAL_TREE);
  press(console::SCAN_KEYPAD_PLUS);
  EXPECT_EQ(cursor_number(PHYSICAL_TREE), 50);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "c50");
  // Case matters.
  std::strcpy(state.find_name, "C50");
  press(console::SCAN_KEYPAD_MINUS);
  EXPECT_EQ(status(PHYSICAL_TREE), "No more function names can be found");
}

TEST_F(Find, MainAtItsDefinitionAndAtItsCalls) {
  start({{"m.c", "int main()\n{\n  main();\n  other();\n  main();\n}\n"}});
  std::strcpy(state.find_name, "main");
  enter_view(PHYSICAL_TREE);
  std::vector<int> stops;
  for (int i = 0; i < 3; ++i) {
    press(console::SCAN_KEYPAD_PLUS);
    stops.push_back(cursor_number(PHYSICAL_TREE));
  }
  EXPECT_EQ(stops, (std::vector<int>{3, 5, 5}));
  EXPECT_EQ(status(PHYSICAL_TREE), "No more function names can be found");
}

TEST_F(Find, NothingToLookForAndCancelled) {
  struct Case {
    int view;
    uint8_t key;
    const char* message;
  } cases[] = {
      {LOGICAL_TREE, console::SCAN_KEYPAD_PLUS, "A function name has not been assigned "},
      {LOGICAL_FILE, console::SCAN_KEYPAD_PLUS, "A string has not been assigned "},
      {PHYSICAL_TREE, console::SCAN_KEYPAD_PLUS, "A function name has not been assigned "},
      {PHYSICAL_FILE, console::SCAN_KEYPAD_PLUS, "A string has not been assigned"},
      {LOGICAL_TREE, console::SCAN_KEYPAD_MINUS, "A function name has not been assigned "},
      {LOGICAL_FILE, console::SCAN_KEYPAD_MINUS, "A string has not been assigned "},
      {PHYSICAL_TREE, console::SCAN_KEYPAD_MINUS, "A function name has not been assigned "},
      {PHYSICAL_FILE, console::SCAN_KEYPAD_MINUS, "A string has not been assigned "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    restart();
    start(viewer_testing::numbered_program(40));
    enter_view(c.view);
    press(console::SCAN_PGDN);
    int top = top_number(c.view);
    press(c.key);
    // The message as written, its trailing blank included.
    EXPECT_EQ(row_text(c.view, 24).substr(8, std::string(c.message).size() + 1),
              std::string(c.message) + " ");
    EXPECT_EQ(top_number(c.view), top);
    // Esc at the F8 prompt: the search runs and finds nothing.
    type("\x1b");
    press(console::SCAN_F8);
    press(c.key);
    EXPECT_EQ(status(c.view), is_tree_view(c.view) ? "No more function names can be found"
                                                   : "No more strings can be found");
  }
}

TEST_F(Find, CancelledValueMatchesNothingEvenIfItsTextWould) {
  start(viewer_testing::numbered_program(40));
  enter_view(LOGICAL_FILE);
  type("c3\r");
  press(console::SCAN_F8);
  EXPECT_STREQ(state.search_string, "c3");
  type("\x1b");
  press(console::SCAN_F8);
  EXPECT_TRUE(state.search_string_cancelled);
  press(console::SCAN_KEYPAD_PLUS);
  EXPECT_EQ(cursor_number(LOGICAL_FILE), 1);
  EXPECT_EQ(status(LOGICAL_FILE), "No more strings can be found");
  // A partial match just before: "ab" in "xaab".
  restart();
  start({{"s.c", "int main()\n{\n  xaab();\n}\n"}});
  std::strcpy(state.search_string, "ab");
  enter_view(LOGICAL_FILE);
  press(console::SCAN_KEYPAD_PLUS);
  EXPECT_EQ(cursor_number(LOGICAL_FILE), 3);
}

}  // namespace
