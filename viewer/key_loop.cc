#include "key_loop.h"

#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "startup.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

// Scroll Lock as the header shows it: 1 on ("S+"), 0 off ("S-").
int16_t sensed_scroll_mode() {
  return (console::shift_state() & console::SCROLL_LOCK_BIT) ? 1 : 0;
}

}  // namespace

bool sense_scroll_lock(ViewerState& state) {
  int16_t before = state.scroll_mode;
  state.scroll_mode = sensed_scroll_mode();
  if (state.scroll_mode == before) return false;
  update_header(state, state.view);
  console::clear_to_eol(state.view, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  return true;
}

bool confirm_exit(int view) {
  uint8_t page = static_cast<uint8_t>(view);
  console::clear_to_eol(page, PROMPT_ROW, 1, ATTR_NORMAL);
  console::write_string(page, "Do you want to exit the program (Y or N)?  ", PROMPT_ROW, 1);
  int answer = console::get_key();
  // An extended key answers no; its second half is not left for later.
  if (answer == 0) console::get_key();
  console::clear_to_eol(page, PROMPT_ROW, 1, ATTR_NORMAL);
  return answer == 'y' || answer == 'Y';
}

void key_loop(ViewerState& state) {
  state.view = LOGICAL_TREE;
  // An idle pass before the first picture, so the header never shows a
  // Scroll Lock state that is not the keyboard's.
  sense_scroll_lock(state);
  paint_page(state, LOGICAL_TREE);
  console::set_cursor(LOGICAL_TREE, PROMPT_ROW, 1);
  console::set_page(LOGICAL_TREE);
  bool running = true;
  while (running) {
    if (console::key_ready() == 0) {
      sense_scroll_lock(state);
      continue;
    }
    uint8_t scan = static_cast<uint8_t>(console::read_key() >> 8);
    console::clear_to_eol(state.view, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
    switch (scan) {
      case console::SCAN_ESC:
        if (confirm_exit(state.view)) running = false;
        break;
      case console::SCAN_F4:
        if (state.view != LOGICAL_TREE)
          show_status(state.view, "CALL TREE only works on Logical Tree ");
        state.last_key = scan;
        break;
      default:
        break;  // keys of commands not in this viewer are ignored
    }
  }
}

void run_viewer(analyser::TreeLists& trees, SourceLists& sources,
                const char* main_file, const std::string& physical_listing,
                const std::string& logical_listing, const analyser::SourceSet& set) {
  ViewerState state;
  state.physical_listing = physical_listing;
  state.logical_listing = logical_listing;
  start_viewer(state, trees, sources, set, main_file);
  key_loop(state);
  restore_screen(state);
}

}  // namespace viewer
