// A file view's source lines: which list and which CoreTally counter belong
// to a file view, and loading a source file into it with the running core
// total on the prompt line and the Esc that stops the program.
#pragma once
#include "line_lists.h"
#include "viewer_state.h"

namespace viewer {

// The line list of file view 1 (logical_lines) or 3 (physical_lines).
LineList& lines_of(ViewerState& state, int view);

// Loads `file_name` into the file view's list (which must be empty),
// showing "You may press ESC to abort velmor. Total core used: " and the
// running total on the prompt line of the visible page, and links it back. Returns
// LOAD_DONE or LOAD_UNREADABLE (the list is empty then). Stops the program
// (abort_viewer) when memory runs out or Esc is pressed while loading.
LoadResult load_view_lines(ViewerState& state, int view, const char* file_name);

// Fills the empty list of file view `to` with a copy of the list of file
// view `from`, just loaded, as load_view_lines would have read the same
// file; stops the program (abort_viewer) when memory runs out.
void copy_view_lines(ViewerState& state, int from, int to);

// Empties the file view's list. Nothing is drawn; the view's marks, which
// refer to its lines, are the caller's to forget.
void free_view_lines(ViewerState& state, int view);

}  // namespace viewer
