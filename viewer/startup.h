// The viewer's start-up: the screen taken over, the frame of the four
// pages, the title box, the file holding main() in both line lists, every
// view placed on main().
#pragma once
#include "viewer_state.h"

namespace viewer {

void draw_frame();

// The whole start-up, up to the first key: the state's start values,
// the lines loaded, the views on main(). Fatal failures end the program.
void start_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                  const analyser::SourceSet& set, const char* main_file);

// Places the two trees' pages on the first entry named main() and the two
// file views' pages on its line in the loaded lines. Four fatal stops,
// through abort_viewer: no main() in the Logical Tree, none in the
// Physical Tree, the Logical Tree main()'s line not in the Logical File's
// lines, or the Physical Tree main()'s line not in the Physical File's.
void locate_main(ViewerState& state);

// The indent unit for the deepest call level of the Logical Tree.
int16_t indent_unit_for(int16_t max_level);

// The columns of a tree line's number: those of the largest line number of
// either tree, 5 at least. Cannot fail.
int16_t number_width_for(const analyser::TreeLists& trees);

}  // namespace viewer
