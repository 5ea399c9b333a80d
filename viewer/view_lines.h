// The lines of a view as one list: the next and the previous line, the
// first and the last, and the page of lines that starts at page_top.
#pragma once
#include "pages.h"
#include "viewer_state.h"

namespace viewer {

// The lines of a page: 18 on a page of 25 rows, 7 fewer than its rows.
inline int page_lines() { return console::rows() - 7; }

// The line after (before) `line` in the view's list; none at the ends or
// when `line` is none. Never fails.
LineRef next_line_of(int view, const LineRef& line);
LineRef previous_line_of(int view, const LineRef& line);

// The first and the last line of the view's list (none when it is empty).
// The last is found by walking the list.
LineRef first_line_of(const ViewerState& state, int view);
LineRef last_line_of(const ViewerState& state, int view);

bool is_first_line(int view, const LineRef& line);
bool is_last_line(int view, const LineRef& line);

// The last line of a page from `top`, or the list's last line when it ends sooner.
LineRef bottom_from(int view, const LineRef& top);

// page_bottom from page_top: the page invariant made true again.
void set_page_bottom(ViewerState& state, int view);

// True when cursor_line is one of the lines from page_top to page_bottom.
bool cursor_on_page(const ViewerState& state, int view);

}  // namespace viewer
