// The key table of the viewer: one row per key the key loop answers, with
// all the key has (key_row.h). Keys not in the table are ignored.
#pragma once
#include <cstdint>

#include "key_row.h"
#include "viewer_state.h"

namespace viewer {

// The rows, in the order of the key list. Never fails.
KeyRows key_rows();
int key_row_count();

// The row of a scan code, or null when the key is no command.
const KeyRow* find_key_row(uint8_t scan);

// Runs a key as the key loop does once it has read it: blanks the status
// line of the current view, then the row's command with its last-key and
// header rules. A key without a row only blanks the status line.
void dispatch_key(ViewerState& state, uint8_t scan);

// The exit question on the prompt line of `view`; true for "y" or "Y".
bool confirm_exit(int view);

}  // namespace viewer
