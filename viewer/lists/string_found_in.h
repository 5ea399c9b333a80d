// F6: the functions of the source file shown in a file view whose text
// holds a string. A function's text runs from the line of its definition
// up to the line before the next definition of the same file; the last
// one runs to the end of the file. Lines before the first definition
// belong to no function.
#pragma once
#include <cstdint>

#include "viewer_state.h"

namespace viewer {

// The F6 command: in a tree view only a message; in a file view the
// string asked for, the list window and the view redrawn at the next key.
// Esc at the prompt draws nothing. Never fails.
void show_string_found_in(ViewerState& state);

// The window for state.search_string in the current file view, from
// opening it to the redraw. Never fails.
void string_found_in_window(ViewerState& state);

// Lists the functions of the view's file that hold state.search_string in
// the open window and returns the closing message for the status line.
// Moves only the `walk` reference of the view's line list. Never fails.
const char* search_string_found_in(uint8_t page, ViewerState& state);

}  // namespace viewer
