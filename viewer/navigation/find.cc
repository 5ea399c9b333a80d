// Find. The search starts at the neighbour of the cursor line and walks to
// the end (or start) of the list without wrapping; each page edge it
// passes moves the page by a whole page, so in scroll mode the user sees
// the search travel. When nothing matches, everything is put back.
#include "navigation/find.h"

#include <cstring>

#include "navigation/scrolling.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"
#include "text_search.h"
#include "view_lines.h"

namespace viewer {

namespace {
bool line_matches(const ViewerState& state, int view, const LineRef& line);

enum Direction { FORWARD, BACKWARD };

bool nothing_to_look_for(const ViewerState& state, int view) {
  if (is_tree_view(view)) return !state.find_name_cancelled && state.find_name[0] == '\0';
  return !state.search_string_cancelled && state.search_string[0] == '\0';
}

const char* not_assigned_message(int view, Direction direction) {
  if (is_tree_view(view)) return "A function name has not been assigned ";
  // So it has always read on this one key.
  if (view == PHYSICAL_FILE && direction == FORWARD) return "A string has not been assigned";
  return "A string has not been assigned ";
}

const char* nothing_more_message(int view) {
  return is_tree_view(view) ? "No more function names can be found "
                            : "No more strings can be found ";
}

bool among_page_lines(int view, LineRef line, const LineRef& wanted) {
  for (int i = 0; i < page_lines() && !line.empty(); ++i, line = next_line_of(view, line))
    if (line == wanted) return true;
  return false;
}

void find(ViewerState& state, Direction direction) {
  int view = state.view;
  if (nothing_to_look_for(state, view)) {
    show_status(view, not_assigned_message(view, direction));
    return;
  }
  LineRef& cursor = state.cursor_line[view];
  const LineRef kept_cursor = cursor;
  const LineRef kept_top = state.page_top[view];
  const LineRef kept_bottom = state.page_bottom[view];
  bool forward = direction == FORWARD;
  for (;;) {
    bool at_end = cursor.empty() ||
                  (forward ? is_last_line(view, cursor) : is_first_line(view, cursor));
    if (at_end) {
      cursor = kept_cursor;
      state.page_top[view] = kept_top;
      state.page_bottom[view] = kept_bottom;
      paint_page(state, view);
      show_status(view, nothing_more_message(view));
      return;
    }
    if (cursor == (forward ? state.page_bottom[view] : state.page_top[view])) {
      if (state.scroll_mode == 1)
        write_line_plain(state, view, forward ? PAGE_LAST_ROW : PAGE_FIRST_ROW, cursor);
      // The page moves without the cursor: no step draws or counts it.
      const LineRef walking = cursor;
      cursor = LineRef{};
      for (int i = 0; i < page_lines(); ++i) {
        if (forward)
          line_down(state, view);
        else
          line_up(state, view);
      }
      cursor = walking;
    }
    cursor = forward ? next_line_of(view, cursor) : previous_line_of(view, cursor);
    if (line_matches(state, view, cursor)) break;
  }
  if (!among_page_lines(view, state.page_top[view], cursor)) state.page_top[view] = cursor;
  paint_page(state, view);
  set_page_bottom(state, view);
}

// Whether a line of the view matches what is stored to look for: the name
// exactly (tree views), the string anywhere in the text (file views). A
// cancelled entry matches nothing.
bool line_matches(const ViewerState& state, int view, const LineRef& line) {
  if (is_tree_view(view)) {
    return line.entry != nullptr && !state.find_name_cancelled &&
           std::strcmp(line.entry->name, state.find_name) == 0;
  }
  return line.text != nullptr && !state.search_string_cancelled &&
         text_contains(line.text->text, state.search_string);
}

}  // namespace

void find_key(ViewerState& state) {
  prompt_name(state.view, state,
              is_tree_view(state.view) ? PROMPT_FIND_NAME : PROMPT_SEARCH_STRING);
}

void find_next(ViewerState& state) { find(state, FORWARD); }

void find_previous(ViewerState& state) { find(state, BACKWARD); }

}  // namespace viewer
