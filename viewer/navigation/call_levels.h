// F7 with F9 and F10: choosing the call levels that stop the Logical Tree
// cursor, and moving the cursor of a view line by line.
#pragma once
#include "viewer_state.h"

namespace viewer {

// The F7 dialogue on the prompt line of `view`: the kind of selection, then
// the level (0 to max_level). True when it was left with Esc (the selection
// is as before). Started by F7 outside the Logical Tree (last_key 65) it
// only gives its message; the print menu may run it in every view.
bool select_call_level(ViewerState& state, int view);

// The key commands: F7, and F9/F10 followed by the page of the cursor when
// the cursor ended off the page.
void call_level_key(ViewerState& state);
void previous_line_key(ViewerState& state);
void next_line_key(ViewerState& state);

}  // namespace viewer
