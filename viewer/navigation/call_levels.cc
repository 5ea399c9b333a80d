// Call level selection and the cursor moves of F9 and F10. In the Logical
// Tree a move runs on until a line passes the selection, turning the page
// as it goes; when it runs out it falls back to the line it last stopped
// at, so the cursor never rests on a line the selection excludes unless
// nothing was ever accepted.
#include "navigation/call_levels.h"

#include <cstdio>

#include "keyboard.h"
#include "navigation/scrolling.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"
#include "view_lines.h"

namespace viewer {

namespace {
bool level_accepted(const ViewerState& state, const analyser::TreeEntry& line);

using console::ATTR_NORMAL;

// Each column follows from the length of the text before it: the first question is 46 characters
// from column 1, so the number goes to 47. Changing a prompt's wording means moving these too.
constexpr uint8_t LEVEL_COLUMN = 47;
constexpr uint8_t FROM_COLUMN = 50;
constexpr uint8_t ANSWER_COLUMN = 72;
constexpr uint8_t MAX_LEVEL_COLUMN = 63;
// The maximum starts at 63 and the colon stands at 65, which leaves two cells for the digits.
constexpr uint8_t LEVEL_ANSWER_COLUMN = 65;

void write_prompt(uint8_t page, const char* text, uint8_t column) {
  console::write_attr_string(page, ATTR_NORMAL, text, PROMPT_ROW, column);
}

// The default covers LEVEL_FROM, the remaining kind that ask_kind can return.
const char* none_left_message(int16_t mode) {
  switch (mode) {
    case LEVEL_ONE:
      return "No more function names can be found at the current call level ";
    case LEVEL_UP_TO:
      return "No more function names can be found at entered level or less ";
    default:
      return "No more function names can be found at entered level or greater ";
  }
}

void page_forward(ViewerState& state, int view) {
  if (state.scroll_mode == 1) write_line_plain(state, view, PAGE_LAST_ROW, state.page_bottom[view]);
  for (int i = 0; i < page_lines(); ++i) line_down(state, view);
}

void page_back(ViewerState& state, int view) {
  if (state.scroll_mode == 1) write_line_plain(state, view, PAGE_FIRST_ROW, state.page_top[view]);
  for (int i = 0; i < page_lines(); ++i) line_up(state, view);
}

// One step of the cursor toward the end (start), the page moving first
// when the cursor is on its edge. False at the end (start) of the list.
bool step_forward(ViewerState& state, int view) {
  LineRef& cursor = state.cursor_line[view];
  // An empty cursor, as in an empty list, counts as the end, so no line is read through it.
  if (cursor.empty() || is_last_line(view, cursor)) return false;
  if (cursor == state.page_bottom[view]) page_forward(state, view);
  cursor = next_line_of(view, cursor);
  return true;
}

bool step_back(ViewerState& state, int view) {
  LineRef& cursor = state.cursor_line[view];
  if (cursor.empty() || is_first_line(view, cursor)) return false;
  // Remembered before the move, because afterwards the cursor is no longer the top line and the
  // comparison would miss the page edge.
  bool on_top = cursor == state.page_top[view];
  cursor = previous_line_of(view, cursor);
  if (on_top) page_back(state, view);
  return true;
}

// `step` sets the direction, so F9 and F10 share this search. Steps may turn pages on the way, but
// the view is painted only once, where the search stops. It reads the cursor's `entry`, so it is
// for tree views only.
void move_by_level(ViewerState& state, int view, bool (*step)(ViewerState&, int)) {
  while (step(state, view)) {
    if (level_accepted(state, *state.cursor_line[view].entry)) {
      // Remembered as the place to return to when a later search, in either direction, runs out.
      state.last_accepted = state.cursor_line[view].entry;
      paint_page(state, view);
      return;
    }
  }
  if (state.last_accepted != nullptr) state.cursor_line[view].entry = state.last_accepted;
  paint_page(state, view);
  show_status(view, none_left_message(state.level_mode));
}

// Asks one question of the dialogue until it is answered; the answer, or
// ANSWER_ESC.
int16_t ask_kind(uint8_t page, int16_t max_level) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", max_level);
  // The whole question is written again on each round because the answer is followed by clearing
  // the prompt line.
  for (;;) {
    write_prompt(page, "Enter: 1. Select a level. 2. Select levels <= ", PROMPT_COLUMN);
    write_prompt(page, number, LEVEL_COLUMN);
    write_prompt(page, "3. Select levels >= 0", FROM_COLUMN);
    write_prompt(page, ": ", ANSWER_COLUMN);
    int16_t value = 0;
    int16_t answer = read_number_answer(page, value);
    // Cleared before the answer is looked at, so every way out, Esc included, leaves the line
    // blank.
    clear_prompt_and_status(page);
    if (answer == ANSWER_ESC) return ANSWER_ESC;
    if (answer == ANSWER_EMPTY || answer == ANSWER_RETRY) continue;
    // The number typed is itself the level mode, so the menu numbers and the LEVEL_ constants must
    // stay in step.
    if (answer == ANSWER_GIVEN && value >= LEVEL_ONE && value <= LEVEL_FROM) return value;
    show_refusal(page, "Press 1, 2, or 3. ");
  }
}

int16_t ask_level(uint8_t page, int16_t max_level) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", max_level);
  for (;;) {
    write_prompt(page, "Enter current call level or ESC to cancel.  Max call level is ",
                 PROMPT_COLUMN);
    write_prompt(page, number, MAX_LEVEL_COLUMN);
    write_prompt(page, ": ", LEVEL_ANSWER_COLUMN);
    int16_t value = 0;
    int16_t answer = read_number_answer(page, value);
    clear_prompt_and_status(page);
    if (answer == ANSWER_ESC) return ANSWER_ESC;
    if (answer == ANSWER_EMPTY || answer == ANSWER_RETRY) continue;
    // Both ends are allowed: with a maximum of 5, 0 and 5 are taken and 6 is refused. Esc comes
    // back through the same return value, so ANSWER_ESC must lie outside this range.
    if (answer == ANSWER_GIVEN && value >= 0 && value <= max_level) return value;
    show_refusal(page, "Invalid call level ");
  }
}

}  // namespace

bool select_call_level(ViewerState& state, int view) {
  uint8_t page = static_cast<uint8_t>(view);
  // The view alone does not decide: the print menu may ask from a file view, and is told apart by
  // last_key not being F7.
  if (view != LOGICAL_TREE && state.last_key == console::SCAN_F7) {
    console::write_string(page,
                          "Maximum Call Level can only be used on Logical Tree or Print Menu ",
                          STATUS_ROW, STATUS_COLUMN);
    console::set_cursor(page, PROMPT_ROW, PROMPT_COLUMN);
    // False means only that Esc was not pressed; the selection is unchanged here as well.
    return false;
  }
  int16_t kind = ask_kind(page, state.max_level);
  if (kind == ANSWER_ESC) return true;
  // The mode is set before the level is known, so the old one is kept. Esc at the second question
  // puts it back, and mode and level change together or not at all.
  int16_t kept_mode = state.level_mode;
  state.level_mode = kind;
  clear_prompt_and_status(page);
  int16_t level = ask_level(page, state.max_level);
  if (level == ANSWER_ESC) {
    state.level_mode = kept_mode;
    return true;
  }
  state.selected_level = level;
  return false;
}

namespace {

// Whether a Logical Tree line passes the selection.
bool level_accepted(const ViewerState& state, const analyser::TreeEntry& line) {
  return level_passes(line.level, state.level_mode, state.selected_level);
}

// F10 (F9): the cursor to the next (previous) line; in the Logical Tree to
// the next one that passes the selection, or back to the last line it
// stopped at with a message when none does. Crossing the page edge moves
// the page by a whole page first.
void next_line(ViewerState& state, int view) {
  if (view == LOGICAL_TREE) {
    move_by_level(state, view, step_forward);
    return;
  }
  // Other views ignore the selection and move one line; at the end of the list nothing is
  // repainted.
  if (step_forward(state, view)) paint_page(state, view);
}

void previous_line(ViewerState& state, int view) {
  if (view == LOGICAL_TREE) {
    move_by_level(state, view, step_back);
    return;
  }
  if (step_back(state, view)) paint_page(state, view);
}

}  // namespace

// The result can be dropped: after Esc the old selection is already back in place.
void call_level_key(ViewerState& state) { select_call_level(state, state.view); }

void previous_line_key(ViewerState& state) {
  previous_line(state, state.view);
  // Needed after a search that ran out, which puts the cursor back on an earlier stop without
  // turning the page back.
  if (!cursor_on_page(state, state.view)) show_cursor_page(state, state.view);
}

void next_line_key(ViewerState& state) {
  next_line(state, state.view);
  if (!cursor_on_page(state, state.view)) show_cursor_page(state, state.view);
}

}  // namespace viewer
