// Following the terminal's size: the frame of every page moved and widened
// in the pages' resize hook, the views' pages fitted to the new number of
// lines with the cursor kept in its place.
#include "page_size.h"

#include <algorithm>

#include "pages.h"
#include "rendering.h"
#include "view_lines.h"

namespace viewer {

namespace {
void lay_out_for_size(ViewerState& state, int old_rows, int old_columns);

void fit_page(ViewerState& state, int view);

using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

constexpr uint8_t DOUBLE_LINE = 205;

ViewerState*& followed() {
  static ViewerState* state = nullptr;
  return state;
}

void on_resize(int old_rows, int old_columns) {
  if (followed() != nullptr) lay_out_for_size(*followed(), old_rows, old_columns);
}

void write_row(uint8_t page, uint8_t row, uint8_t attribute, const std::string& text) {
  console::write_attr_string(page, attribute, text.c_str(), row, 0);
}

// The frame of one page for the new size; the page rows stay as they are.
void lay_out_frame(ViewerState& state, int view, int old_rows, int old_columns) {
  uint8_t page = static_cast<uint8_t>(view);
  console::Page& cells = console::screen().pages[page];
  // The prompt and status lines as they were, before anything moves.
  const console::Row prompt = cells.cells[old_rows - 2];
  const console::Row status = cells.cells[old_rows - 1];
  uint8_t cursor_row, cursor_column;
  console::get_cursor(page, cursor_row, cursor_column);

  write_row(page, 0, ATTR_NORMAL, function_key_row(view, 0));
  write_row(page, 1, ATTR_NORMAL, function_key_row(view, 1));
  write_row(page, HEADER_ROW, ATTR_HIGHLIGHT, header_template(view));
  update_header(state, view);
  for (int c = old_columns; c < console::columns(); ++c)
    cells.cells[TITLE_ROW][c] = console::Cell{DOUBLE_LINE, ATTR_NORMAL};

  int first_foot_row = std::min<int>(old_rows - 3, SEPARATOR_ROW);
  console::clear_rows(page, static_cast<uint8_t>(first_foot_row),
                      static_cast<uint8_t>(console::rows() - 1), ATTR_NORMAL);
  write_row(page, SEPARATOR_ROW, ATTR_NORMAL, title_row(TITLE_SEPARATOR));
  console::write_cells(page, prompt.cells, console::columns(), PROMPT_ROW, 0);
  console::write_cells(page, status.cells, console::columns(), STATUS_ROW, 0);

  if (cursor_row == old_rows - 2) cursor_row = PROMPT_ROW;
  if (cursor_row == old_rows - 1) cursor_row = STATUS_ROW;
  console::set_cursor(page, cursor_row, cursor_column);
}

}  // namespace

void follow_screen_size(ViewerState* state) {
  followed() = state;
  console::set_resize_hook(state != nullptr ? on_resize : nullptr);
}

namespace {

// What the hook does for one size change: the frame of every page laid
// out for the new size (function key rows and header across the width, the
// title's double line carried to the row's end, the separator, prompt and
// status lines at the last rows with what they showed), and the pages of
// the views other than the current one fitted and painted. The current
// view's page rows are left as they are, since a window may be open on
// them; its page is marked to be painted by repaint_if_resized.
void lay_out_for_size(ViewerState& state, int old_rows, int old_columns) {
  for (int view = 0; view < VIEWS; ++view) lay_out_frame(state, view, old_rows, old_columns);
  for (int view = 0; view < VIEWS; ++view) {
    if (view == state.view) continue;
    fit_page(state, view);
    paint_page(state, view);
  }
  state.page_stale = true;
}

// The page of `view` fitted to the current number of page lines: the page
// top stays, unless the cursor line, on the page, would fall below the
// last row; then the page moves on just so far that it is on the last row.
// The page bottom is set again.
void fit_page(ViewerState& state, int view) {
  LineRef top = state.page_top[view];
  if (top.empty()) return;
  int place = -1, i = 0;
  for (LineRef line = top; !line.empty(); line = next_line_of(view, line), ++i) {
    if (line == state.cursor_line[view]) {
      place = i;
      break;
    }
    if (line == state.page_bottom[view]) break;
  }
  for (int step = place - (page_lines() - 1); step > 0; --step) top = next_line_of(view, top);
  state.page_top[view] = top;
  set_page_bottom(state, view);
}

}  // namespace

void repaint_if_resized(ViewerState& state) {
  if (!state.page_stale) return;
  state.page_stale = false;
  fit_page(state, state.view);
  paint_page(state, state.view);
  update_header(state, state.view);
}

}  // namespace viewer
