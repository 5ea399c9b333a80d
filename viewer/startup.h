// The viewer's start-up: the screen taken over, the frame of the four
// pages, the title box, the file holding main() in both line lists, every
// view placed on main().
#pragma once
#include "viewer_state.h"

namespace viewer {

// The whole start-up, up to the first key: the state's start values,
// the lines loaded, the views on main() (those of the Physical Tree left
// for place_physical_views while it is to come). Fatal failures end the
// program.
void start_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                  const analyser::SourceSet& set, const char* main_file);

// After a reload the Physical Tree is built once the first screen is up
// (trees.physical_later until then): this places its view and the
// Physical File's on main() as start_viewer places them when the tree is
// there from the start, with the same fatal stops, and paints the page
// shown again if the tree's line numbers widen the number column. Nothing
// to do when they are placed.
void place_physical_views(ViewerState& state);

// The indent unit for the deepest call level of the Logical Tree.
int16_t indent_unit_for(int16_t max_level);

// The columns of a tree line's number: those of the largest line number of
// either tree, 5 at least. Cannot fail.
int16_t number_width_for(const analyser::TreeLists& trees);

}  // namespace viewer
