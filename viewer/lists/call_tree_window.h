// F4: the chain of callers of the Logical Tree line under the cursor, from
// the outermost caller that fits down to the line itself on the last page
// row (21 of 25).
#pragma once
#include <string>

#include "viewer_state.h"

namespace viewer {

// Draws the window on page 0 over the Logical Tree and waits for Esc; the
// caller redraws the view afterwards. Nothing in the state changes. A chain
// longer than the window shows its deepest lines (17 of 25 rows) with a message on the
// status line. Never fails.
void show_call_tree(const ViewerState& state);

// One row of the chain: line number, file name without its folders, call
// level and name, at most as wide as the page. Never fails.
std::string format_call_tree_line(const analyser::TreeEntry& entry, const char* file_name);

}  // namespace viewer
