// The viewer's start-up: the screen taken over, the frame of the four
// pages, the title box, the file holding main() in both line lists, every
// view placed on main().
#pragma once
#include "viewer_state.h"

namespace viewer {

// The whole start-up, up to the first key: the state's start values,
// the lines loaded, the views on main(). Fatal failures end the program.
void start_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                  const analyser::SourceSet& set, const char* main_file);

// The indent unit for the deepest call level of the Logical Tree.
int16_t indent_unit_for(int16_t max_level);

// The columns of a tree line's number: those of the largest line number of
// either tree, 5 at least. Cannot fail.
int16_t number_width_for(const analyser::TreeLists& trees);

}  // namespace viewer
