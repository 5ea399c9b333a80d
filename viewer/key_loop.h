// The viewer's entry and its key loop: keys are read as PC scan codes and
// dispatched to the commands; Scroll Lock is sensed while no key waits.
#pragma once
#include <string>

#include "viewer_state.h"

namespace viewer {

// The viewer opened over the trees in `state` (a new one): the listings'
// names taken, the whole start-up (start_viewer) run and the first screen
// shown. The trees and the line lists stay with the caller. Fatal failures
// end the program.
void open_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                 const char* main_file, const std::string& physical_listing,
                 const std::string& logical_listing, const analyser::SourceSet& set);

// After open_viewer: keys run through the key table until the exit is
// confirmed, then the screen given back.
void run_viewer(ViewerState& state);

// The first screen: the Logical Tree's page painted on main() and shown.
void show_first_screen(ViewerState& state);

// The first screen, then keys run through the key table until the exit is
// confirmed. Commands may stop the program (a file that cannot be loaded
// for want of memory).
void key_loop(ViewerState& state);

// The idle pass: takes the Scroll Lock state into `scroll_mode`. When the
// lock changed since the last pass, rewrites the header and blanks the
// status line (true then); when only scroll_mode had dropped (a command
// saw a waiting key), rewrites the header alone.
bool sense_scroll_lock(ViewerState& state);

}  // namespace viewer
