// The rows of the key table, and the exit question that Esc asks. A new
// command adds its row here, in the place its key has in the key list,
// and keeps its code in a file of its own.
#include "key_table.h"

#include "help/help_viewer.h"
#include "keyboard.h"
#include "lists/call_tree_window.h"
#include "lists/called_by.h"
#include "lists/function_lists.h"
#include "lists/string_found_in.h"
#include "navigation/call_levels.h"
#include "navigation/find.h"
#include "navigation/marks.h"
#include "navigation/scrolling.h"
#include "navigation/view_switching.h"
#include "pages.h"
#include "print/print_menu.h"
#include "rendering.h"

namespace viewer {

namespace {

using namespace console;

// Esc: the exit question; yes ends the key loop.
void exit_key(ViewerState& state) {
  // Clearing running does not stop anything at once: dispatch_key finishes its remaining steps,
  // and key_loop then finds the flag false.
  if (confirm_exit(state.view)) state.running = false;
}

// F4: the call tree window over the Logical Tree; elsewhere it only says
// where it works.
void call_tree_key(ViewerState& state) {
  // Leaves before redraw_view, since nothing has been drawn over the page but the message.
  if (state.view != LOGICAL_TREE) {
    show_status(state.view, "CALL TREE only works on Logical Tree ");
    return;
  }
  show_call_tree(state);
  // Paints the tree again where the window covered it.
  redraw_view(state, LOGICAL_TREE);
}

// Passes the current view on, because a KeyCommand takes the state alone.
void home_key(ViewerState& state) { show_cursor_page(state, state.view); }

// F1: the help on the current page, then the view painted again.
void help_key(ViewerState& state) {
  // The help gets the same rows that dispatch_key runs, so its key texts and topics follow the
  // table. The call goes through key_rows because ROWS is defined further down.
  show_help(state.view, key_rows());
  redraw_view(state, state.view);
}

// find_row returns the first match, so a scan code must appear once only. A help line is shown
// only if KEY_LIST in help_viewer.cc names its scan code as well. A new topic also needs its
// section in the shipped help file and a higher count in the ShippedHelp test: 24 rows have a
// topic now, and Scroll Lock makes 25. H and E have neither line nor topic, and Esc has a line but
// no topic, as it closes the help.
const KeyRow ROWS[] = {
    {SCAN_ESC, "Esc", "Esc: Cancel command or Exit program.", nullptr, exit_key, LAST_KEY_UNCHANGED,
     HEADER_KEPT},
    {SCAN_F1, "F1", "F1:  HOW TO USE HELP.", "#F1", help_key, LAST_KEY_AFTER, HEADER_KEPT},
    {SCAN_F2, "F2", "F2:  Logical/Physical Trees/Files.", "#F2", next_view, LAST_KEY_BY_COMMAND,
     HEADER_BY_COMMAND},
    {SCAN_SHIFT_F2, "Shift F2", "SHIFT F2:  Logical/Physical Trees/Files.", "#SHIFTF2",
     previous_view, LAST_KEY_BY_COMMAND, HEADER_BY_COMMAND},
    {SCAN_F3, "F3", "F3:  List functions by file or level.", "#F3", list_functions, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_F4, "F4", "F4:  Nested called from tree.", "#F4", call_tree_key, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_F5, "F5", "F5:  Function called by functions.", "#F5", show_called_by, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_F6, "F6", "F6:  String found in functions.", "#F6", show_string_found_in, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_F7, "F7", "F7:  F9, F10 select call level(s).", "#F7", call_level_key, LAST_KEY_BEFORE,
     HEADER_KEPT},
    {SCAN_F8, "F8", "F8:  Find a function name/label/string.", "#F8", find_key, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_F9, "F9", "F9:  Move cursor one line up.", "#F9", previous_line_key, LAST_KEY_AFTER,
     HEADER_REWRITTEN},
    {SCAN_F10, "F10", "F10: Move cursor one line down.", "#F10", next_line_key, LAST_KEY_AFTER,
     HEADER_REWRITTEN},
    {SCAN_KEYPAD_MINUS, "KeyPad-", "KeyPad-: F8 previous function/string.", "#PADMINUS",
     find_previous, LAST_KEY_AFTER, HEADER_REWRITTEN},
    {SCAN_KEYPAD_PLUS, "KeyPad+", "KeyPad+: F8 next function/string.", "#PADPLUS", find_next,
     LAST_KEY_AFTER, HEADER_REWRITTEN},
    {SCAN_UP, "Up", "Up Arrow: Scroll display one line up.", "#SCROLLUP", scroll_line_up,
     LAST_KEY_AFTER, HEADER_REWRITTEN},
    {SCAN_DOWN, "Down", "Dn Arrow: Scroll display one line down.", "#SCROLLDN", scroll_line_down,
     LAST_KEY_AFTER, HEADER_REWRITTEN},
    {SCAN_PGUP, "PgUp", "PgUp: Scroll Up one page.", "#PGUP", page_up, LAST_KEY_AFTER,
     HEADER_REWRITTEN},
    {SCAN_PGDN, "PgDn", "PgDn: Scroll Down one page.", "#PGDN", page_down, LAST_KEY_AFTER,
     HEADER_REWRITTEN},
    {SCAN_HOME, "Home", "Home: Display page with cursor.", "#HOME", home_key, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_END, "End", "End: Move cursor to displayed page.", "#END", cursor_to_page, LAST_KEY_AFTER,
     HEADER_REWRITTEN},
    {SCAN_ALT_PLUS, "Alt+", "Alt+: Display First page.", "#ALTPL", first_page, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_ALT_MINUS, "Alt-", "Alt-: Display Last page.", "#ALTMI", last_page, LAST_KEY_AFTER,
     HEADER_KEPT},
    {SCAN_CTRL_HOME, "Ctrl Home", "Ctrl Home: Mark current page.", "#CNTRLHOME", mark_page_a,
     LAST_KEY_AFTER, HEADER_KEPT},
    {SCAN_CTRL_END, "Ctrl End", "Ctrl End: Display marked page.", "#CNTRLEND", show_marked_page_a,
     LAST_KEY_AFTER, HEADER_KEPT},
    {SCAN_H, "H", nullptr, nullptr, mark_page_b, LAST_KEY_AFTER, HEADER_KEPT},
    {SCAN_E, "E", nullptr, nullptr, show_marked_page_b, LAST_KEY_AFTER, HEADER_KEPT},
    {SCAN_PRTSC, "PrtSc*", "PrtSc*: Printer output menu.", "#PRTSC", print_menu, LAST_KEY_BEFORE,
     HEADER_REWRITTEN},
};

}  // namespace

// Blocks until a key is pressed. Only y or Y counts as yes, so Enter, Esc or a slip of the finger
// keeps the program running.
bool confirm_exit(int view) {
  uint8_t page = static_cast<uint8_t>(view);
  clear_to_eol(page, PROMPT_ROW, 1, ATTR_NORMAL);
  write_string(page, "Do you want to exit the program (Y or N)?  ", PROMPT_ROW, 1);
  int answer = get_key();
  // An extended key answers no; its second half is not left for later.
  if (answer == 0) get_key();
  // The question is removed whatever the answer, so after a no the prompt line is empty again
  // without a repaint.
  clear_to_eol(page, PROMPT_ROW, 1, ATTR_NORMAL);
  return answer == 'y' || answer == 'Y';
}

// The span points at the static ROWS and copies nothing, so it stays valid for the whole run.
KeyRows key_rows() { return ROWS; }

int key_row_count() { return static_cast<int>(sizeof ROWS / sizeof ROWS[0]); }

const KeyRow* find_key_row(uint8_t scan) { return find_row(ROWS, scan); }

// The order of the steps matters. For F9 the command runs with the previous key still in last_key,
// then last_key becomes F9, then the header is rewritten. For PrtSc* last_key is set first, so its
// command finds its own code there. For F2 neither step applies, as its command does both itself.
void dispatch_key(ViewerState& state, uint8_t scan) {
  // Cleared before the command, so that a message the command writes stays until the next key. A
  // key without a row clears the old message too.
  clear_to_eol(state.view, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  const KeyRow* row = find_key_row(scan);
  // An unknown key leaves last_key alone, so commands that look at it still see the last key that
  // stored its code.
  if (row == nullptr) return;
  if (row->last_key == LAST_KEY_BEFORE) state.last_key = scan;
  row->command(state);
  if (row->last_key == LAST_KEY_AFTER) state.last_key = scan;
  // state.view is read after the command, so the header is that of the view the command left
  // current.
  if (row->header == HEADER_REWRITTEN) update_header(state, state.view);
}

}  // namespace viewer
