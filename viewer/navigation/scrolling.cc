// Scrolling and paging of a view. A step moves page_top and page_bottom
// together; in scroll mode it is drawn at once as a one-row scroll of the
// page rows, in page mode only the references move and the command paints
// once at its end. A key waiting during a long move ends the line-by-line
// drawing, so held keys never queue up behind an animation.
#include "navigation/scrolling.h"

#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "terminal.h"
#include "view_lines.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

constexpr uint8_t SCROLL_UP = 1;
constexpr uint8_t SCROLL_DOWN = 0;

// The key test of a drawn step: a waiting key stops the line-by-line
// drawing for the rest of the command (the key stays for the key loop).
void notice_waiting_key(ViewerState& state) {
  if (console::key_hit()) state.scroll_mode = 0;
}

bool page_visible(int view) {
  uint8_t visible;
  console::get_page(visible);
  return visible == view;
}

// Draws a step that brought `line` in at `row`: one row of scrolling and
// the line written there. The scroll works on the visible page, so a
// hidden view is painted instead.
void draw_step(ViewerState& state, int view, uint8_t direction, uint8_t row, const LineRef& line) {
  notice_waiting_key(state);
  if (!page_visible(view)) {
    paint_page(state, view);
    return;
  }
  console::scroll_window(1, ATTR_NORMAL, PAGE_FIRST_ROW, 0, PAGE_LAST_ROW,
                         static_cast<uint8_t>(console::columns() - 1), direction);
  write_view_line(state, view, row, line, ATTR_NORMAL);
  console::show_visible_page();
}

int lines_from(int view, LineRef line, const LineRef& last) {
  int n = 0;
  for (; !line.empty(); line = next_line_of(view, line)) {
    ++n;
    if (line == last) break;
  }
  return n;
}

bool line_among(int view, LineRef line, const LineRef& last, const LineRef& wanted) {
  for (; !line.empty(); line = next_line_of(view, line)) {
    if (line == wanted) return true;
    if (line == last) break;
  }
  return false;
}

// The end of a multi-line move: the bar when the steps were drawn, else
// one paint.
void finish_move(ViewerState& state, int view) {
  if (state.scroll_mode == 1)
    highlight_cursor_line(state, view);
  else
    paint_page(state, view);
}

void with_scroll_mode(ViewerState& state, void (*step)(ViewerState&, int)) {
  int16_t mode = state.scroll_mode;
  state.scroll_mode = 1;
  step(state, state.view);
  highlight_cursor_line(state, state.view);
  state.scroll_mode = mode;
}

}  // namespace

void line_up(ViewerState& state, int view) {
  LineRef& top = state.page_top[view];
  LineRef& bottom = state.page_bottom[view];
  if (top.empty() || is_first_line(view, top)) return;
  if (is_last_line(view, bottom)) {
    int n = lines_from(view, top, bottom);
    if (n < page_lines()) {
      // A short page at the end is filled first.
      bool cursor_among = line_among(view, top, bottom, state.cursor_line[view]);
      for (int i = 0; i < page_lines() - n && !is_first_line(view, top); ++i)
        top = previous_line_of(view, top);
      if (is_first_line(view, top) || (view == LOGICAL_TREE && cursor_among)) {
        paint_page(state, view);
        return;
      }
      top = previous_line_of(view, top);
      bottom = previous_line_of(view, bottom);
      paint_page(state, view);
      return;
    }
  }
  top = previous_line_of(view, top);
  bottom = previous_line_of(view, bottom);
  if (state.scroll_mode == 1) draw_step(state, view, SCROLL_DOWN, PAGE_FIRST_ROW, top);
}

void line_down(ViewerState& state, int view) {
  LineRef& top = state.page_top[view];
  LineRef& bottom = state.page_bottom[view];
  if (bottom.empty() || is_last_line(view, bottom)) return;
  top = next_line_of(view, top);
  bottom = next_line_of(view, bottom);
  if (state.scroll_mode == 1) draw_step(state, view, SCROLL_UP, PAGE_LAST_ROW, bottom);
}

void scroll_line_up(ViewerState& state) { with_scroll_mode(state, line_up); }

void scroll_line_down(ViewerState& state) { with_scroll_mode(state, line_down); }

void page_up(ViewerState& state) {
  for (int i = 0; i < page_lines(); ++i) line_up(state, state.view);
  finish_move(state, state.view);
}

void page_down(ViewerState& state) {
  for (int i = 0; i < page_lines(); ++i) line_down(state, state.view);
  finish_move(state, state.view);
}

void first_page(ViewerState& state) {
  int view = state.view;
  state.page_top[view] = first_line_of(state, view);
  paint_page(state, view);
  set_page_bottom(state, view);
}

void last_page(ViewerState& state) {
  int view = state.view;
  LineRef last = last_line_of(state, view);
  LineRef top = last;
  for (int i = 1; i < page_lines() && !is_first_line(view, top); ++i)
    top = previous_line_of(view, top);
  state.page_bottom[view] = last;
  state.page_top[view] = top;
  paint_page(state, view);
}

void show_cursor_page(ViewerState& state, int view) {
  state.page_top[view] = state.cursor_line[view];
  paint_page(state, view);
  set_page_bottom(state, view);
}

void cursor_to_page(ViewerState& state) {
  int view = state.view;
  state.cursor_line[view] = state.page_top[view];
  paint_page(state, view);
  state.last_accepted = state.cursor_line[LOGICAL_TREE].entry;
}

}  // namespace viewer
