// Walking the list of a view: tree entries in the tree views, source lines
// in the file views, both doubly linked. Every navigation command moves
// through a view with these steps and keeps its page invariant with them.
#include "view_lines.h"

namespace viewer {

LineRef next_line_of(int view, const LineRef& line) {
  LineRef next;
  if (is_tree_view(view)) {
    if (line.entry) next.entry = line.entry->next;
  } else if (line.text) {
    next.text = line.text->next;
  }
  return next;
}

LineRef previous_line_of(int view, const LineRef& line) {
  LineRef prev;
  if (is_tree_view(view)) {
    if (line.entry) prev.entry = line.entry->prev;
  } else if (line.text) {
    prev.text = line.text->prev;
  }
  return prev;
}

LineRef first_line_of(const ViewerState& state, int view) {
  LineRef first;
  switch (view) {
    case LOGICAL_TREE:
      if (state.trees) first.entry = state.trees->logical_head;
      break;
    case PHYSICAL_TREE:
      if (state.trees) first.entry = state.trees->physical_head;
      break;
    case LOGICAL_FILE:
      if (state.sources) first.text = state.sources->logical_lines.head;
      break;
    default:
      if (state.sources) first.text = state.sources->physical_lines.head;
      break;
  }
  return first;
}

LineRef last_line_of(const ViewerState& state, int view) {
  // From the page when there is one: most of the list lies behind it.
  LineRef line = state.page_top[view].empty() ? first_line_of(state, view) : state.page_top[view];
  if (line.empty()) return line;
  for (LineRef next = next_line_of(view, line); !next.empty(); next = next_line_of(view, next))
    line = next;
  return line;
}

bool is_first_line(int view, const LineRef& line) {
  return !line.empty() && previous_line_of(view, line).empty();
}

bool is_last_line(int view, const LineRef& line) {
  return !line.empty() && next_line_of(view, line).empty();
}

LineRef bottom_from(int view, const LineRef& top) {
  LineRef bottom = top;
  for (int i = 1; i < page_lines() && !bottom.empty(); ++i) {
    LineRef next = next_line_of(view, bottom);
    if (next.empty()) break;
    bottom = next;
  }
  return bottom;
}

void set_page_bottom(ViewerState& state, int view) {
  state.page_bottom[view] = bottom_from(view, state.page_top[view]);
}

bool cursor_on_page(const ViewerState& state, int view) {
  const LineRef& cursor = state.cursor_line[view];
  if (cursor.empty()) return false;
  for (LineRef line = state.page_top[view]; !line.empty(); line = next_line_of(view, line)) {
    if (line == cursor) return true;
    if (line == state.page_bottom[view]) break;
  }
  return false;
}

}  // namespace viewer
