// The two page marks of every view: Ctrl Home and H store the page top,
// Ctrl End and E show the stored page again.
#pragma once
#include "viewer_state.h"

namespace viewer {

enum Mark { MARK_A, MARK_B };

// Forgets the pages of both marks of a view, whose lines are about to be
// freed; the file each was set in is kept.
void clear_marks(ViewerState& state, int view);

// The key commands: Ctrl Home, Ctrl End, H and E.
void mark_page_a(ViewerState& state);
void show_marked_page_a(ViewerState& state);
void mark_page_b(ViewerState& state);
void show_marked_page_b(ViewerState& state);

}  // namespace viewer
