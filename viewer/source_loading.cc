// Loading a source file into the list of a file view while the viewer owns
// the screen: the progress line with the running core total, the Esc test
// now and then between lines, and the fatal stops for Esc and for lack of
// memory.
#include "source_loading.h"

#include <time.h>

#include <cstdint>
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

// A look at the keyboard asks the terminal, which costs far more than
// storing a line: it is taken at the first line, then after LOOK_LINES
// lines or LOOK_NANOSECONDS, whichever comes first (the clock itself read
// every CLOCK_LINES lines).
constexpr long LOOK_LINES = 4096;
constexpr long CLOCK_LINES = 256;
constexpr int64_t LOOK_NANOSECONDS = 10 * 1000 * 1000;

struct Watch {
  uint8_t page;
  const char* note;
  bool looked = false;
  long lines_since_look = 0;
  int64_t last_look = 0;  // monotonic nanoseconds
};

int64_t now_nanoseconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// True when the keyboard is due for a look after one more line.
bool look_due(Watch& w) {
  ++w.lines_since_look;
  if (w.looked && w.lines_since_look < LOOK_LINES) {
    if (w.lines_since_look % CLOCK_LINES != 0) return false;
    if (now_nanoseconds() - w.last_look < LOOK_NANOSECONDS) return false;
  }
  w.looked = true;
  w.lines_since_look = 0;
  w.last_look = now_nanoseconds();
  return true;
}

void show_note(void* context) {
  const Watch& w = *static_cast<const Watch*>(context);
  console::write_string(w.page, w.note, PROMPT_ROW, PROMPT_COLUMN);
}

// When a look is due: the running total, then a look for Esc; any other
// key is dropped.
bool show_total(void* context) {
  Watch& w = *static_cast<Watch*>(context);
  if (!look_due(w)) return true;
  char total[24];
  std::snprintf(total, sizeof total, "%ldK",
                static_cast<long>(analyser::core().total_bytes / 1024));
  console::write_string(w.page, total, PROMPT_ROW, CORE_TOTAL_COLUMN);
  if (console::key_hit() && console::get_key() == console::ESC_CHARACTER) return false;
  return true;
}

}  // namespace

LineList& lines_of(ViewerState& state, int view) {
  return view == LOGICAL_FILE ? state.sources->logical_lines : state.sources->physical_lines;
}

namespace {

// The CoreTally counter of that list.
int64_t& core_counter_of(int view) {
  analyser::CoreTally& t = analyser::core();
  return view == LOGICAL_FILE ? t.logical_file_bytes : t.physical_file_bytes;
}

}  // namespace

LoadResult load_view_lines(ViewerState& state, int view, const char* file_name) {
  Watch watch{};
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

void copy_view_lines(ViewerState& state, int from, int to) {
  if (copy_lines(lines_of(state, from), core_counter_of(from), lines_of(state, to),
                 core_counter_of(to)) != LOAD_DONE)
    abort_viewer("\nCannot allocate any more memory", state);
}

void free_view_lines(ViewerState& state, int view) {
  free_lines(lines_of(state, view), core_counter_of(view));
}

}  // namespace viewer
