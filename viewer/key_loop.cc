// The key loop: polls the keyboard, senses Scroll Lock between keys and
// hands every key to the key table.
#include "key_loop.h"

#include "key_table.h"
#include "keyboard.h"
#include "page_size.h"
#include "pages.h"
#include "rendering.h"
#include "screen.h"
#include "startup.h"
#include "terminal.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

// Scroll Lock as the header shows it: 1 on ("S+"), 0 off ("S-").
int16_t sensed_scroll_mode() { return (console::shift_state() & console::SCROLL_LOCK_BIT) ? 1 : 0; }

}  // namespace

bool sense_scroll_lock(ViewerState& state) {
  int16_t sensed = sensed_scroll_mode();
  int16_t before = state.scroll_mode;
  state.scroll_mode = sensed;
  // Compared with what was sensed last, not with scroll_mode: a command
  // that dropped scroll_mode to 0 (a key waited) is no change of the lock,
  // and its message on the status line stays.
  bool changed = sensed != state.sensed_scroll_mode;
  state.sensed_scroll_mode = sensed;
  if (changed || sensed != before) update_header(state, state.view);
  if (changed) console::clear_to_eol(state.view, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  return changed;
}

void show_first_screen(ViewerState& state) {
  state.view = LOGICAL_TREE;
  state.f2_step = 0;
  state.no_source = false;
  state.running = true;
  // An idle pass before the first picture, so the header never shows a
  // Scroll Lock state that is not the keyboard's.
  sense_scroll_lock(state);
  paint_page(state, LOGICAL_TREE);
  console::set_cursor(LOGICAL_TREE, PROMPT_ROW, 1);
  console::set_page(LOGICAL_TREE);
  console::show_visible_page();
}

namespace {

void read_keys(ViewerState& state) {
  while (state.running) {
    uint16_t ready = console::key_ready();
    repaint_if_resized(state);  // before a command works on the page
    if (ready == 0) {
      sense_scroll_lock(state);
      continue;
    }
    dispatch_key(state, static_cast<uint8_t>(console::read_key() >> 8));
  }
}

}  // namespace

void key_loop(ViewerState& state) {
  show_first_screen(state);
  read_keys(state);
}

void open_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                 const char* main_file, const std::string& physical_listing,
                 const std::string& logical_listing, const analyser::SourceSet& set) {
  state.physical_listing = physical_listing;
  state.logical_listing = logical_listing;
  start_viewer(state, trees, sources, set, main_file);
  show_first_screen(state);
}

void run_viewer(ViewerState& state) {
  read_keys(state);
  restore_screen(state);
}

}  // namespace viewer
