// The screen while the viewer owns it: taken over at the start, given
// back at the end, and given back before any fatal stop of the viewer, so
// that the stop's message is read on the terminal as it was.
#pragma once
#include "fatal.h"
#include "viewer_state.h"

namespace viewer {

// Notes the video mode and page in the state, puts standard output into
// the raw mode the pages are drawn in, and has the viewer follow the
// terminal's size.
void save_screen(ViewerState& state);

// Blanks every page and gives back the mode and page save_screen noted.
void restore_screen(const ViewerState& state);

// Gives the screen back, then stops the program with `message`.
[[noreturn]] void abort_viewer(const char* message, const ViewerState& state);

// The same with a stop the analyser gave back (end_with).
[[noreturn]] void abort_viewer(const analyser::Status& stop, const ViewerState& state);

}  // namespace viewer
