// F3: the function lists. The definitions and labels of each source file,
// the functions called in each source file, or the functions called at one
// call level of the Logical Tree with how often each is called there.
#pragma once
#include <cstdint>

#include "viewer_state.h"

namespace viewer {

// The F3 command in any view: the choice of list on the prompt line, the
// list in a window over the page area, and the view redrawn at the next
// key. Esc at the choice leaves the view as it is. Never fails.
void list_functions(ViewerState& state);

// The lists, written into an open list window on `page`. Each file begins
// on a page of its own; a declined page question ends the list. Never fail.
void list_definitions_by_file(uint8_t page, const ViewerState& state);
void list_calls_by_file(uint8_t page, const ViewerState& state);

// The counts part of the calls-by-level list for state.list_level. Never
// fails; without memory for the index it says so and lists nothing.
void list_level_counts(uint8_t page, ViewerState& state);

}  // namespace viewer
