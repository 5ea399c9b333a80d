// The key table and the key loop around it: the rows, what every key does
// to last_key, the header and the status line, and the idle pass.
#include <set>
#include <string>

#include "key_decoder.h"
#include "key_loop.h"
#include "key_table.h"
#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

class KeyTable : public ViewerTest {};

TEST_F(KeyTable, OneRowPerKey) {
  std::set<int> scans;
  for (int i = 0; i < key_row_count(); ++i) {
    const KeyRow& row = key_rows()[i];
    EXPECT_TRUE(scans.insert(row.scan).second) << row.key;
    EXPECT_EQ(find_key_row(row.scan), &row);
    EXPECT_NE(row.command, nullptr) << row.key;
  }
  EXPECT_EQ(find_key_row(0), nullptr);
  EXPECT_EQ(find_key_row(console::SCAN_A), nullptr);
}

TEST_F(KeyTable, LastKeyAndHeaderRules) {
  // What becomes of the header after the key: the key loop rewrites it,
  // leaves it, or the command rewrites it when it has to.
  enum Header { KEPT, REWRITTEN, COMMANDS_OWN };
  struct Case {
    uint8_t scan;
    const char* script;  // what the command reads, if anything
    int16_t last_key;    // afterwards, from a start value of -1
    Header header;
  } cases[] = {
      {console::SCAN_ESC, "n", -1, KEPT},  // unchanged
      {console::SCAN_F1, "\x1b", 59, KEPT},
      {console::SCAN_PRTSC, "\x1b", 55, REWRITTEN},
      {console::SCAN_F7, "\x1b", 65, KEPT},
      {console::SCAN_F8, "\x1b", 66, KEPT},
      {console::SCAN_F9, "", 67, REWRITTEN},
      {console::SCAN_F10, "", 68, REWRITTEN},
      {console::SCAN_KEYPAD_MINUS, "", 74, REWRITTEN},
      {console::SCAN_KEYPAD_PLUS, "", 78, REWRITTEN},
      {console::SCAN_UP, "", 72, REWRITTEN},
      {console::SCAN_DOWN, "", 80, REWRITTEN},
      {console::SCAN_PGUP, "", 73, REWRITTEN},
      {console::SCAN_PGDN, "", 81, REWRITTEN},
      {console::SCAN_HOME, "", 71, KEPT},
      {console::SCAN_END, "", 79, REWRITTEN},
      {console::SCAN_ALT_PLUS, "", 131, KEPT},
      {console::SCAN_ALT_MINUS, "", 130, KEPT},
      {console::SCAN_CTRL_HOME, "", 119, KEPT},
      {console::SCAN_CTRL_END, "", 117, KEPT},
      {console::SCAN_H, "", 35, KEPT},
      {console::SCAN_E, "", 18, KEPT},
      {console::SCAN_F3, "\x1b", 61, KEPT},
      {console::SCAN_F4, "\x1b", 62, KEPT},  // the call tree window, closed with Esc
      {console::SCAN_F5, "\x1b", 63, KEPT},
      {console::SCAN_F6, "", 64, KEPT},                // only a message in the Logical Tree
      {console::SCAN_SHIFT_F2, "", -1, COMMANDS_OWN},  // step 0: nothing happens
      {console::SCAN_F2, "", 60, COMMANDS_OWN},
      {console::SCAN_A, "", -1, KEPT},  // no row: ignored
  };
  testing_support::write_file("velmor.hlp", "#F1\nhelp\n#\n\n");  // F1 reads its Esc
  for (const Case& c : cases) {
    restart();
    start();
    state.last_key = -1;
    type(c.script);
    show_status(0, "an old message");
    // A header that the key must rewrite if its row says so.
    console::write_string(state.view, "XX", HEADER_ROW, 78);
    press(c.scan);
    EXPECT_EQ(state.last_key, c.last_key) << int(c.scan);
    EXPECT_NE(status(0), "an old message") << int(c.scan);  // blanked before the command
    bool rewritten = row_text(state.view, HEADER_ROW).substr(78) != "XX";
    if (c.header == REWRITTEN) {
      EXPECT_TRUE(rewritten) << int(c.scan);
    }
    if (c.header == KEPT) {
      EXPECT_FALSE(rewritten) << int(c.scan);
    }
    EXPECT_TRUE(console::keyboard().script.empty()) << int(c.scan);
  }
}

TEST_F(KeyTable, F4OutsideTheLogicalTree) {
  start();
  enter_view(LOGICAL_FILE);
  press(console::SCAN_F4);
  EXPECT_EQ(status(LOGICAL_FILE), "CALL TREE only works on Logical Tree");
  enter_view(LOGICAL_TREE);
  type("\x1b");  // closes the call tree window
  press(console::SCAN_F4);
  EXPECT_EQ(status(LOGICAL_TREE), "");
}

TEST_F(KeyTable, IdlePassFollowsScrollLock) {
  start();
  console::keyboard().scroll_lock = true;
  EXPECT_TRUE(sense_scroll_lock(state));  // the first pass: a change
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(78), "S+");
  // A command that saw a waiting key dropped scroll_mode and left a message;
  // the next idle pass takes the lock again but keeps the message.
  state.scroll_mode = 0;
  update_header(state, 0);
  show_status(0, "No more strings can be found ");
  EXPECT_FALSE(sense_scroll_lock(state));
  EXPECT_EQ(state.scroll_mode, 1);
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(78), "S+");
  EXPECT_EQ(status(0), "No more strings can be found");
  // The lock itself changes: header and status line.
  console::toggle_scroll_lock();
  EXPECT_TRUE(sense_scroll_lock(state));
  EXPECT_EQ(state.scroll_mode, 0);
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(78), "S-");
  EXPECT_EQ(status(0), "");
}

TEST_F(KeyTable, LoopRunsKeysUntilTheExit) {
  start(viewer_testing::numbered_program(100));
  run_loop({console::key_word(console::SCAN_PGDN, 0), console::key_word(console::SCAN_ESC, 27),
            console::key_word_for_char('n'), console::key_word(console::SCAN_DOWN, 0)});
  EXPECT_EQ(top_number(LOGICAL_TREE), 20);
  EXPECT_EQ(state.last_key, console::SCAN_DOWN);
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(console::keyboard().script.empty());
}

// A script that ends before the exit is confirmed fails the test that
// wrote it, rather than leaving the loop polling for ever.
TEST_F(KeyTable, ALoopWhoseScriptEndsFails) {
  start();
  console::script_key(console::key_word(console::SCAN_PGDN, 0));
  EXPECT_DEATH(viewer::key_loop(state), "ran out of keys");
}

}  // namespace
