// Page marks. A mark is a stored page top; a file view's mark also keeps
// the name of the file it was set in. When that view's lines are freed the
// page top is forgotten, so a mark never leads into freed lines, but the
// file name stays: a mark of another file is refused with its message.
#include "navigation/marks.h"

#include <cstring>

#include "rendering.h"
#include "view_lines.h"

namespace viewer {

namespace {

LineRef& mark_of(ViewerState& state, int view, Mark mark) {
  return mark == MARK_A ? state.mark_a[view] : state.mark_b[view];
}

// The stored file name of a file view's mark: slot 0 for view 1, 1 for 3.
char* mark_file_of(ViewerState& state, int view, Mark mark) {
  int slot = view == LOGICAL_FILE ? 0 : 1;
  return mark == MARK_A ? state.mark_a_file[slot] : state.mark_b_file[slot];
}

const char* file_name_of(const ViewerState& state, int view) {
  return view == LOGICAL_FILE ? state.logical_file_name : state.physical_file_name;
}

// Stores the current view's page_top in the mark; in a file view also the
// name of the file it belongs to. Nothing is drawn.
void mark_page(ViewerState& state, Mark mark) {
  int view = state.view;
  mark_of(state, view, mark) = state.page_top[view];
  state.mark_stored[mark][view] = true;
  if (!is_tree_view(view)) {
    char* stored = mark_file_of(state, view, mark);
    std::memcpy(stored, file_name_of(state, view), analyser::NAME_BYTES);
  }
}

// Shows the page stored in the mark (the cursor line stays). In a file
// view whose file is another now: "Different logical file " (or
// "Different physical file ") on the status line and nothing else, also
// when that file's lines have been freed since. A mark never stored does
// nothing.
void show_marked_page(ViewerState& state, Mark mark) {
  int view = state.view;
  const LineRef& stored = mark_of(state, view, mark);
  // A mark never stored says nothing. Then the file: a mark set in a file
  // since replaced has lost its page but still names its file.
  if (!state.mark_stored[mark][view]) return;
  if (!is_tree_view(view)) {
    if (std::strncmp(mark_file_of(state, view, mark), file_name_of(state, view),
                     analyser::NAME_BYTES) != 0) {
      show_status(view,
                  view == LOGICAL_FILE ? "Different logical file " : "Different physical file ");
      return;
    }
  }
  if (stored.empty()) return;  // its lines were freed and loaded again
  state.page_top[view] = stored;
  paint_page(state, view);
  set_page_bottom(state, view);
}

}  // namespace

void clear_marks(ViewerState& state, int view) {
  state.mark_a[view] = LineRef{};
  state.mark_b[view] = LineRef{};
}

void mark_page_a(ViewerState& state) { mark_page(state, MARK_A); }
void show_marked_page_a(ViewerState& state) { show_marked_page(state, MARK_A); }
void mark_page_b(ViewerState& state) { mark_page(state, MARK_B); }
void show_marked_page_b(ViewerState& state) { show_marked_page(state, MARK_B); }

}  // namespace viewer
