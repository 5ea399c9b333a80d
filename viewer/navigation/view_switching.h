// F2 and Shift F2: the cycle through the four views, with each forward
// step placing the new view on the line that belongs to the cursor of the
// view before (tracking), loading the source file it needs.
#pragma once
#include "viewer_state.h"

namespace viewer {

// F2: the next view of the cycle. A tracking step that fails leaves the
// view shown (its message on the status line) and makes the next F2 go to
// the Logical Tree. Loading a file can stop the program (Esc, no memory).
void next_view(ViewerState& state);

// Shift F2: the view before in the cycle, as it was left; after a failed
// F2 only a message.
void previous_view(ViewerState& state);

}  // namespace viewer
