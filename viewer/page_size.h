// The viewer at the terminal's size: when the pages change size (the
// terminal was resized) every page's frame is laid out anew at once, the
// views without a window are painted again, and the current view's page is
// painted between two keys; each page keeps the cursor's line and its
// place on the page where it can.
#pragma once
#include "viewer_state.h"

namespace viewer {

// Makes the pages' resize hook lay out the viewer in `state` (null: stops
// following the size). Set while the viewer owns the screen.
void follow_screen_size(ViewerState* state);

// What the hook does for one size change: the frame of every page laid
// out for the new size (function key rows and header across the width, the
// title's double line carried to the row's end, the separator, prompt and
// status lines at the last rows with what they showed), and the pages of
// the views other than the current one fitted and painted. The current
// view's page rows are left as they are, since a window may be open on
// them; its page is marked to be painted by repaint_if_resized.
void lay_out_for_size(ViewerState& state, int old_rows, int old_columns);

// Between two keys: when the pages changed size since the current view was
// painted, fits its page and paints it. Cannot fail.
void repaint_if_resized(ViewerState& state);

}  // namespace viewer
