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

// Between two keys: when the pages changed size since the current view was
// painted, fits its page and paints it. Cannot fail.
void repaint_if_resized(ViewerState& state);

}  // namespace viewer
