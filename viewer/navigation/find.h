// F8 with KeyPad+ and KeyPad-: a function name or label looked for in the
// tree views, a string in the source lines of the file views.
#pragma once
#include "viewer_state.h"

namespace viewer {

// F8: asks for the name (tree views) or the string (file views) and stores
// it; nothing moves.
void find_key(ViewerState& state);

// KeyPad+ (KeyPad-): the cursor of the current view to the next (previous)
// line that matches, the page following it (line by line in scroll mode,
// a whole page at a time). Nothing stored yet, or nothing more found: the
// message on the status line, and the cursor and page as they were.
void find_next(ViewerState& state);
void find_previous(ViewerState& state);

}  // namespace viewer
