// The print menu on the current view's page: its layout, the selection
// typed on the prompt line, waiting for the printer, and printing the
// source files and the tree listings picked.
#include "print/print_menu.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "keyboard.h"
#include "navigation/call_levels.h"
#include "pages.h"
#include "print/print_file.h"
#include "print/printer.h"
#include "print/temporary_files.h"
#include "print/tree_listings.h"
#include "prompt_line.h"
#include "rendering.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

constexpr int FIRST_COLUMN_FILES = 13;  // rows 5 to 17
constexpr uint8_t FILE_FIRST_ROW = 5;
constexpr uint8_t SECOND_COLUMN = 40;
constexpr size_t NAME_WIDTH = 36;  // from column 4 (or 44) to the column's end

const char* const PHYSICAL_PROGRESS = " Physical tree file being output ";
const char* const LOGICAL_PROGRESS = " Logical tree file being output ";

uint8_t page_of(int view) { return static_cast<uint8_t>(view); }

void write_at(int view, const std::string& text, uint8_t row, uint8_t column) {
  console::write_string(page_of(view), text.c_str(), row, column);
}

void blank_prompt_and_status(int view) {
  console::clear_to_eol(page_of(view), PROMPT_ROW, 1, ATTR_NORMAL);
  console::clear_to_eol(page_of(view), STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
}

// Blanks the status line and leaves the cursor at its start, once a tree
// print is over; a failure's message stays.
void end_tree_print(int view, int result) {
  if (result == PRINT_FAILED) return;
  console::clear_to_eol(page_of(view), STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  console::set_cursor(page_of(view), STATUS_ROW, STATUS_COLUMN);
}

bool valid_selection(int number, int files) {
  return (number >= 0 && number < files) ||
         (number >= SELECT_PHYSICAL_TREE && number <= SELECT_EVERYTHING);
}

// "Printer not ready", the command that was tried and how to choose
// another, within the status line: a long command is cut short.
std::string not_ready_message() {
  std::vector<std::string> words = printer_command();
  std::string tried = words.empty() ? "VELMOR_PRINTER" : words[0];
  const std::string head = "Printer not ready: no ";
  const std::string tail = "; VELMOR_PRINTER chooses another ";
  size_t room = console::COLUMNS - 9 - head.size() - tail.size();
  if (tried.size() > room) tried = tried.substr(0, room - 3) + "...";
  return head + tried + tail;
}

// The printer question, until the print command can be started (true) or
// the user gives up with A (false).
bool wait_for_printer(int view) {
  blank_prompt_and_status(view);
  while (!printer_ready()) {
    write_at(view, not_ready_message(), STATUS_ROW, 9);
    write_at(view, "Press R to retry or A to abort: ", PROMPT_ROW, 1);
    uint8_t scan = static_cast<uint8_t>(console::read_key() >> 8);
    blank_prompt_and_status(view);
    if (scan == console::SCAN_A) return false;
  }
  return true;
}

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Listing = std::unique_ptr<std::FILE, StreamCloser>;

// A tree listing is written into a nameless temporary file of its own, so
// it never meets a file of the user's (nor a FIFO or a link in its place)
// and goes with velmor however velmor ends.
struct TreePrint {
  ViewerState& state;
  int view;

  // Writes one listing with its progress message; null (with a message)
  // when the listing cannot be made.
  Listing write(bool physical) {
    show_status(view, physical ? PHYSICAL_PROGRESS : LOGICAL_PROGRESS);
    Listing listing(create_temporary_stream());
    bool written =
        listing && (physical ? write_physical_listing(*state.trees, *state.source_set,
                                                      listing.get())
                             : write_logical_listing(*state.trees, *state.source_set,
                                                     state.level_mode, state.selected_level,
                                                     listing.get()));
    if (!written) {
      show_status(view, physical ? "Unable to create physical file" : "Unable to create logical file");
      listing.reset();
    }
    return listing;
  }

  // One tree: its listing written and printed.
  void one(bool physical) {
    Listing listing = write(physical);
    if (!listing) return;
    end_tree_print(view, print_stream(listing.get(), view));
  }

  // Both trees; Esc during the Physical Tree's print leaves out the other.
  void both() {
    Listing physical = write(true);
    if (!physical) return;
    Listing logical = write(false);
    if (!logical) return;
    end_tree_print(view, PRINT_DONE);
    int result = print_stream(physical.get(), view);
    if (result == PRINT_CANCELLED) return;
    end_tree_print(view, print_stream(logical.get(), view));
  }
};

// Every source file, whole, up to the first one that is cancelled.
void print_all_sources(const analyser::SourceSet& set, int view) {
  for (int i = 0; i < set.count; ++i)
    if (print_file(set.names[i], view, true) == PRINT_CANCELLED) return;
}

// Carries out a selection; false when the menu is to be left.
bool carry_out(ViewerState& state, int view, int selection) {
  const analyser::SourceSet& set = *state.source_set;
  TreePrint trees{state, view};
  switch (selection) {
    case SELECT_PHYSICAL_TREE:
      trees.one(true);
      return true;
    case SELECT_LOGICAL_TREE:
      if (select_call_level(state, view)) return false;
      trees.one(false);
      return true;
    case SELECT_BOTH_TREES:
      if (select_call_level(state, view)) return false;
      trees.both();
      return true;
    case SELECT_ALL_SOURCES:
      print_all_sources(set, view);
      return true;
    case SELECT_EVERYTHING:
      if (select_call_level(state, view)) return false;
      print_all_sources(set, view);
      trees.both();
      return true;
    default:
      print_file(set.names[selection], view, false);
      return true;
  }
}

}  // namespace

void draw_print_menu(int view, const analyser::SourceSet& set) {
  uint8_t page = page_of(view);
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, title_row(TITLE_PRINT_MENU).c_str(), TITLE_ROW, 0);
  for (int i = 0; i < set.count && i < analyser::MAX_SOURCES; ++i) {
    bool first_column = i < FIRST_COLUMN_FILES;
    uint8_t row = static_cast<uint8_t>(FILE_FIRST_ROW + (first_column ? i : i - FIRST_COLUMN_FILES));
    uint8_t column = first_column ? 0 : SECOND_COLUMN;
    std::string name = set.names[i];
    if (name.size() > NAME_WIDTH) name.resize(NAME_WIDTH);
    write_at(view, std::to_string(i) + ".", row, column);
    write_at(view, name, row, static_cast<uint8_t>(column + 4));
  }
  write_at(view, "20.", 12, SECOND_COLUMN);
  write_at(view, "Physical Tree", 12, SECOND_COLUMN + 4);
  write_at(view, "21.", 13, SECOND_COLUMN);
  write_at(view, "Logical Tree", 13, SECOND_COLUMN + 4);
  write_at(view, "22. Physical and Logical Trees", 14, SECOND_COLUMN);
  write_at(view, "23. all .c files", 15, SECOND_COLUMN);
  write_at(view, "24. all files", 16, SECOND_COLUMN);
}

void print_menu(ViewerState& state) {
  int view = state.view;
  uint8_t page = page_of(view);
  draw_print_menu(view, *state.source_set);
  for (;;) {
    console::write_attr_string(page, ATTR_NORMAL, "Enter selection number or ESC to exit menu: ",
                               PROMPT_ROW, 1);
    int16_t number = 0;
    int16_t answer = read_number_answer(page, number);
    blank_prompt_and_status(view);
    if (answer == ANSWER_ESC) break;
    if (answer != ANSWER_GIVEN || !valid_selection(number, state.source_set->count)) {
      console::write_attr_string(page, ATTR_NORMAL, "Invalid selection number ", STATUS_ROW,
                                 STATUS_COLUMN);
      continue;
    }
    if (!wait_for_printer(view)) break;
    if (!carry_out(state, view, number)) break;
  }
  redraw_view(state, view);
}

}  // namespace viewer
