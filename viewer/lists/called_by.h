// F5: the functions that use a name. A function of the Physical Tree uses
// the name when one of the entries after its definition, up to the next
// definition, has that name: a call, a recursive call, a macro, a goto or
// a label.
#pragma once
#include <cstdint>

#include "viewer_state.h"

namespace viewer {

// The F5 command in any view: the name asked for, the list window, the
// view redrawn. Esc at the prompt leaves the view untouched. Never fails.
void show_called_by(ViewerState& state);

// The window for state.called_by_name on the current view's page, from
// opening it to the redraw. Never fails.
void called_by_window(ViewerState& state);

// Lists the functions that use state.called_by_name in the open window.
// False when the user stopped the search with Esc. Never fails.
bool search_called_by(uint8_t page, const ViewerState& state);

}  // namespace viewer
