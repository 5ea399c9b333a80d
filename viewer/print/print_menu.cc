// The print menu on the current view's page: its layout, the selection
// typed on the prompt line, waiting for the printer, and printing the
// source files and the tree listings picked.
#include "print/print_menu.h"

#include <algorithm>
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
constexpr int MENU_PAGE_FILES = 20;     // and 7 more in the second column
constexpr uint8_t FILE_FIRST_ROW = 5;

// The second column starts half way along the row (40 of 80), and a name
// runs from column 4 (or 44) to its column's end: 36 of 80.
uint8_t second_column() { return static_cast<uint8_t>(console::columns() / 2); }
size_t name_width() { return static_cast<size_t>(second_column() - 4); }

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

// The selection a typed number stands for: a file's index, one of the
// SELECT_ codes, or -1 for none.
int selection_of(int number, int files) {
  if (number >= 0 && number < files) return number;
  int first = first_tree_number(files);
  if (number >= first && number <= first + (SELECT_EVERYTHING - SELECT_PHYSICAL_TREE))
    return SELECT_PHYSICAL_TREE + (number - first);
  return -1;
}

// Where a name stands after its number: four columns on, or as far as the
// widest number of the menu needs.
uint8_t name_offset(int files) {
  int widest = first_tree_number(files) + (SELECT_EVERYTHING - SELECT_PHYSICAL_TREE);
  return static_cast<uint8_t>(std::max<size_t>(4, std::to_string(widest).size() + 2));
}

size_t common_start(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

size_t common_end(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// For each name of the set, the length of its shortest start and of its
// shortest end that no other name shares (one more than its length when
// another name holds all of it there): the neighbours in the names' order,
// and in the order of their reversed names, share the most.
struct TellingParts {
  std::vector<size_t> start, end;
};

TellingParts telling_parts(const std::vector<std::string>& names) {
  size_t n = names.size();
  TellingParts parts{std::vector<size_t>(n, 1), std::vector<size_t>(n, 1)};
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  for (size_t k = 1; k < n; ++k) {
    size_t shared = common_start(names[order[k - 1]], names[order[k]]) + 1;
    parts.start[order[k - 1]] = std::max(parts.start[order[k - 1]], shared);
    parts.start[order[k]] = std::max(parts.start[order[k]], shared);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::lexicographical_compare(names[a].rbegin(), names[a].rend(), names[b].rbegin(),
                                        names[b].rend());
  });
  for (size_t k = 1; k < n; ++k) {
    size_t shared = common_end(names[order[k - 1]], names[order[k]]) + 1;
    parts.end[order[k - 1]] = std::max(parts.end[order[k - 1]], shared);
    parts.end[order[k]] = std::max(parts.end[order[k]], shared);
  }
  return parts;
}

// A long name of a menu of many files within `width` columns: its start
// (where its folder is) and its end, "..." between, with room for the part
// of it that no other name shares: the end when that fits beside a start
// of at least four characters, else the start. The end gets what the start
// does not need for the folder, the folder at most half of the room.
std::string telling_name(const std::string& name, size_t width, size_t start, size_t end) {
  if (name.size() <= width) return name;
  if (width <= 3) return name.substr(name.size() - width);
  size_t room = width - 3, least = std::min<size_t>(4, room);
  size_t slash = name.find_last_of('/');
  size_t folder = slash == std::string::npos ? 0 : slash + 1;
  size_t head;
  if (end + least <= room)
    head = room - std::max(end, room - std::min(room / 2, std::max(folder, least)));
  else if (start + least <= room)
    head = std::max(start, room / 2);
  else
    head = room / 2;
  head = std::clamp(head, least, room);
  return name.substr(0, head) + "..." + name.substr(name.size() - (room - head));
}

// "Printer not ready", the command that was tried and how to choose
// another, within the status line: a long command is cut short.
std::string not_ready_message() {
  std::vector<std::string> words = printer_command();
  std::string tried = words.empty() ? "VELMOR_PRINTER" : words[0];
  const std::string head = "Printer not ready: no ";
  const std::string tail = "; VELMOR_PRINTER chooses another ";
  size_t room = console::columns() - 9 - head.size() - tail.size();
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
    bool written = listing &&
                   (physical
                        ? write_physical_listing(*state.trees, *state.source_set, listing.get())
                        : write_logical_listing(*state.trees, *state.source_set, state.level_mode,
                                                state.selected_level, listing.get()));
    if (!written) {
      show_status(view,
                  physical ? "Unable to create physical file" : "Unable to create logical file");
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

int first_tree_number(int files) {
  return files <= analyser::MAX_SOURCES ? SELECT_PHYSICAL_TREE : files;
}

void draw_print_menu(int view, const analyser::SourceSet& set, int first_file) {
  uint8_t page = page_of(view);
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, title_row(TITLE_PRINT_MENU).c_str(), TITLE_ROW, 0);
  uint8_t offset = name_offset(set.count);
  size_t width = name_width() + 4 - offset;
  // A menu of at most 20 files cuts a long name at the column's end. One of
  // more, where paths are long and often alike, shows the start and the end
  // of each long name with the part that tells it from the others, and
  // keeps a blank before the second column.
  bool many = set.count > MENU_PAGE_FILES;
  TellingParts parts;
  if (many) {
    parts = telling_parts(
        std::vector<std::string>(set.names.text.begin(), set.names.text.begin() + set.count));
  }
  for (int k = 0; k < MENU_PAGE_FILES && first_file + k < set.count; ++k) {
    int i = first_file + k;
    bool first_column = k < FIRST_COLUMN_FILES;
    uint8_t row =
        static_cast<uint8_t>(FILE_FIRST_ROW + (first_column ? k : k - FIRST_COLUMN_FILES));
    uint8_t column = first_column ? 0 : second_column();
    std::string name = set.names[i];
    if (!many) {
      if (name.size() > width) name.resize(width);
    } else {
      size_t room = first_column ? width - 1 : width;
      name = telling_name(name, room, parts.start[static_cast<size_t>(i)],
                          parts.end[static_cast<size_t>(i)]);
    }
    write_at(view, std::to_string(i) + ".", row, column);
    write_at(view, name, row, static_cast<uint8_t>(column + offset));
  }
  int first = first_tree_number(set.count);
  uint8_t second = second_column();
  uint8_t tree_column = static_cast<uint8_t>(second + offset);
  write_at(view, std::to_string(first) + ".", 12, second);
  write_at(view, "Physical Tree", 12, tree_column);
  write_at(view, std::to_string(first + 1) + ".", 13, second);
  write_at(view, "Logical Tree", 13, tree_column);
  write_at(view, std::to_string(first + 2) + ". Physical and Logical Trees", 14, second);
  write_at(view, std::to_string(first + 3) + ". all .c files", 15, second);
  write_at(view, std::to_string(first + 4) + ". all files", 16, second);
  if (set.count > MENU_PAGE_FILES) {
    int last = std::min(first_file + MENU_PAGE_FILES, static_cast<int>(set.count)) - 1;
    write_at(view,
             "Files " + std::to_string(first_file) + " to " + std::to_string(last) + " of " +
                 std::to_string(set.count) + ": ENTER at the question shows the next ones",
             19, 0);
  }
}

namespace {

// The menu as it stands, for drawing it again after a resize.
struct ShownMenu {
  int view;
  const analyser::SourceSet* set;
  const int* first_file;
};

void paint_shown_menu(const void* context) {
  const ShownMenu& menu = *static_cast<const ShownMenu*>(context);
  draw_print_menu(menu.view, *menu.set, *menu.first_file);
}

}  // namespace

void print_menu(ViewerState& state) {
  int view = state.view;
  uint8_t page = page_of(view);
  const analyser::SourceSet& set = *state.source_set;
  int first_file = 0;
  draw_print_menu(view, set, first_file);
  ShownMenu shown{view, &set, &first_file};
  set_window_painter({paint_shown_menu, &shown});
  for (;;) {
    console::write_attr_string(page, ATTR_NORMAL,
                               "Enter selection number or ESC to exit menu: ", PROMPT_ROW, 1);
    int32_t number = 0;
    int16_t answer = read_number_answer(
        page, number, first_tree_number(set.count) + (SELECT_EVERYTHING - SELECT_PHYSICAL_TREE));
    blank_prompt_and_status(view);
    if (answer == ANSWER_ESC) break;
    if (answer == ANSWER_EMPTY && set.count > MENU_PAGE_FILES) {
      // The next page of files, after the last one the first again.
      first_file += MENU_PAGE_FILES;
      if (first_file >= set.count) first_file = 0;
      draw_print_menu(view, set, first_file);
      continue;
    }
    int selection = answer == ANSWER_GIVEN ? selection_of(number, set.count) : -1;
    if (selection < 0) {
      console::write_attr_string(page, ATTR_NORMAL, "Invalid selection number ", STATUS_ROW,
                                 STATUS_COLUMN);
      continue;
    }
    if (!wait_for_printer(view)) break;
    if (!carry_out(state, view, selection)) break;
  }
  set_window_painter({});
  redraw_view(state, view);
}

}  // namespace viewer
