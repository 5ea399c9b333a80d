// Taking over the screen and giving it back, and the viewer's fatal stop.
#include "screen.h"

#include "core_tally.h"
#include "fatal.h"
#include "page_size.h"
#include "pages.h"
#include "rendering.h"
#include "terminal.h"

namespace viewer {

void save_screen(ViewerState& state) {
  // Noted before anything else here touches the screen, because restore_screen hands back exactly
  // these values.
  console::get_video_mode(state.saved_mode);
  console::get_page(state.saved_page);
  console::stdout_raw();
  follow_screen_size(&state);
}

void restore_screen(const ViewerState& state) {
  follow_screen_size(nullptr);
  for (uint8_t page = 0; page < VIEWS; ++page) {
    console::set_page(page);
    // Uses the current height: with 25 rows, rows 0 to 24 are blanked.
    console::clear_rows(page, 0, static_cast<uint8_t>(console::rows() - 1), console::ATTR_NORMAL);
  }
  console::stdout_cooked();
  console::set_video_mode(state.saved_mode);
  // The loop left the last view's page selected.
  console::set_page(state.saved_page);
}

void abort_viewer(const char* message, const ViewerState& state) {
  // Has to come first, since the next call never returns.
  restore_screen(state);
  analyser::report_and_exit(message);
}

void abort_viewer(const analyser::Status& stop, const ViewerState& state) {
  restore_screen(state);
  analyser::end_with(stop);
}

}  // namespace viewer
