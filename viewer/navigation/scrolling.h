// Moving the page of a view through its list: one-line steps drawn as a
// scroll in scroll mode, paging, the first and last page, the page of the
// cursor and the cursor to the page. None of them moves the cursor line
// but cursor_to_page.
#pragma once
#include "viewer_state.h"

namespace viewer {

// One line toward the start (end) of the list. In scroll mode the step is
// drawn: the page rows scroll by one and the incoming line is written
// without the bar; a waiting key first drops scroll_mode to 0, so the rest
// of the command is painted once at its end. At the first (last) line
// nothing happens. A short page at the end is first filled up (line_up).
void line_up(ViewerState& state, int view);
void line_down(ViewerState& state, int view);

// The Up and Down arrows: always drawn as a scroll, whatever the mode,
// then the cursor bar if the cursor line came in.
void scroll_line_up(ViewerState& state);
void scroll_line_down(ViewerState& state);

// PgUp, PgDn: a page of steps (18 of 25 rows), then the bar (scroll mode) or one paint (page mode).
void page_up(ViewerState& state);
void page_down(ViewerState& state);

// Alt+ and Alt-: the first (last) page of the list, painted.
void first_page(ViewerState& state);
void last_page(ViewerState& state);

// Home and the F2 cycle: the page that starts at the cursor line, painted.
void show_cursor_page(ViewerState& state, int view);

// End: the cursor to the page's first line; the Logical Tree's cursor
// line becomes last_accepted, whatever the view.
void cursor_to_page(ViewerState& state);

}  // namespace viewer
