// Loading a source file into the list of a file view while the viewer owns
// the screen: the progress line with the running core total, the Esc test
// between lines, and the fatal stops for Esc and for lack of memory.
#include "source_loading.h"

#include <cstdio>

#include "core_tally.h"
#include "fatal.h"
#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "screen.h"

namespace viewer {

namespace {

constexpr uint8_t CORE_TOTAL_COLUMN = 54;
constexpr int ESC = 27;

struct Watch {
  uint8_t page;
  const char* note;
};

void show_note(void* context) {
  const Watch& w = *static_cast<const Watch*>(context);
  console::write_string(w.page, w.note, PROMPT_ROW, PROMPT_COLUMN);
}

// The running total, then a look for Esc; any other key is dropped.
bool show_total(void* context) {
  const Watch& w = *static_cast<const Watch*>(context);
  char total[24];
  std::snprintf(total, sizeof total, "%ldK",
                static_cast<long>(analyser::core().total_bytes / 1024));
  console::write_string(w.page, total, PROMPT_ROW, CORE_TOTAL_COLUMN);
  if (console::key_hit() && console::get_key() == ESC) return false;
  return true;
}

}  // namespace

LineList& lines_of(ViewerState& state, int view) {
  return view == LOGICAL_FILE ? state.sources->logical_lines : state.sources->physical_lines;
}

int32_t& core_counter_of(int view) {
  analyser::CoreTally& t = analyser::core();
  return view == LOGICAL_FILE ? t.logical_file_bytes : t.physical_file_bytes;
}

LoadResult load_view_lines(ViewerState& state, int view, const char* file_name) {
  Watch watch;
  console::get_page(watch.page);
  watch.note = view == LOGICAL_FILE ? "You may press ESC to abort velmor. Total core used: "
                                    : "You may press ESC to abort velmor.  Total core used: ";
  LoadProgress progress{show_note, show_total, &watch};
  LoadResult result = load_lines(lines_of(state, view), file_name, core_counter_of(view), progress);
  console::clear_to_eol(watch.page, PROMPT_ROW, PROMPT_COLUMN, console::ATTR_NORMAL);
  console::set_cursor(watch.page, PROMPT_ROW, PROMPT_COLUMN);
  // The user stops the program: the trees were sound, so their data files
  // stay for the next run (only trees that cannot be used are deleted).
  if (result == LOAD_STOPPED) {
    analyser::keep_on_fatal();
    abort_viewer("\nUser aborted...Cannot allocate any more memory.", state);
  }
  if (result == LOAD_OUT_OF_MEMORY) abort_viewer("\nCannot allocate any more memory", state);
  if (result == LOAD_DONE) link_back(lines_of(state, view));
  return result;
}

void free_view_lines(ViewerState& state, int view) {
  free_lines(lines_of(state, view), core_counter_of(view));
}

}  // namespace viewer
