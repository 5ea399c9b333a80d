// The list window: its frame, the heading, the two columns of names and
// the page question shared by every list the viewer shows.
#include "lists/list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard.h"
#include "pages.h"
#include "rendering.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

constexpr uint8_t LEFT_COLUMN = 0;
constexpr size_t COUNT_WIDTH = 7;  // up to the next column or the row's end
constexpr uint8_t ENTER = 13;

// The right column starts half way along the row (40 of 80); ":LABEL" and
// the counts stand the count's width and a blank before a column's end.
uint8_t right_column() { return static_cast<uint8_t>(console::columns() / 2); }
uint8_t mark_offset() { return static_cast<uint8_t>(right_column() - COUNT_WIDTH); }

// What the page of a list shows, kept so that a resize while the page is
// up lays the same names out for the new size; the names a smaller page no
// longer holds follow on pages of their own before the list goes on.
struct ShownPage {
  struct Item {
    const analyser::TreeEntry* entry;
    int32_t count;  // the level count beside it
  };
  const ViewerState* state = nullptr;
  ListKind kind = LIST_FUNCTIONS_AND_LABELS;
  const analyser::TreeEntry* heading_entry = nullptr;
  std::vector<Item> items;
  size_t first = 0;           // the item at the page's first place
  int rows = 0, columns = 0;  // the size the page was laid out for
};

ShownPage& shown() {
  static ShownPage p;
  return p;
}

// The question is longer than this text, so the line is cleared first or the end of the question
// would stay behind it.
void show_exit_text(uint8_t page) {
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_string(page, "Press ESC to exit ", PROMPT_ROW, PROMPT_COLUMN);
}

// The heading of a list by file: a long file name keeps its end, so the
// heading names the file and its list within the row.
std::string by_file(const char* file_name, const char* list) {
  return fitted_file_name(file_name, console::columns() - std::strlen(list)) + list;
}

// Only the two headings by file read `entry`; the others take their text from the state, so they
// work without one.
std::string heading(const analyser::TreeEntry* entry, const ViewerState& state, ListKind kind) {
  switch (kind) {
    case LIST_FUNCTIONS_AND_LABELS:
      return by_file(entry_file_name(state, entry), "  function and label list:");
    case LIST_FOUND_IN:
      return std::string(state.search_string) + "  found in:";
    case LIST_CALLED_BY:
      return std::string(state.called_by_name) + "  called by:";
    case LIST_CALLED_FUNCTIONS:
      return by_file(entry_file_name(state, entry), "  called function list:");
    case LIST_LEVEL_COUNTS: {
      // 27 characters of text, up to 11 for a 32-bit number, the blank and the terminator make 40,
      // so the line fits.
      char text[48];
      std::snprintf(text, sizeof text, "functions called at level: %d ", state.list_level);
      return text;
    }
  }
  return "";
}

void write_heading(uint8_t page, const analyser::TreeEntry* entry, const ViewerState& state,
                   ListKind kind) {
  if (kind == LIST_FUNCTIONS_AND_LABELS || kind == LIST_CALLED_FUNCTIONS ||
      kind == LIST_LEVEL_COUNTS)
    console::clear_to_eol(page, LIST_HEADING_ROW, 0, ATTR_NORMAL);
  std::string text = heading(entry, state, kind);
  // A long search string ends with the row.
  if (text.size() > static_cast<size_t>(console::columns())) text.resize(console::columns());
  console::write_string(page, text.c_str(), LIST_HEADING_ROW, 0);
}

// The name of `entry` at place n (1 to list_page_entries()) of the page.
void write_name(uint8_t page, const analyser::TreeEntry& entry, int32_t count, int n,
                ListKind kind) {
  int half = list_page_entries() / 2;
  bool left = n <= half;
  uint8_t row = static_cast<uint8_t>(LIST_HEADING_ROW + (left ? n : n - half));
  uint8_t column = left ? LEFT_COLUMN : right_column();
  // A long name is cut at its column's edge, or before the mark that
  // follows it.
  bool marked = (kind == LIST_FUNCTIONS_AND_LABELS && entry.kind == analyser::LABEL) ||
                kind == LIST_LEVEL_COUNTS;
  size_t room = marked ? mark_offset() - 1u
                : left ? right_column() - LEFT_COLUMN - 1u
                       : static_cast<size_t>(console::columns() - right_column());
  std::string name = entry.name;
  if (name.size() > room) name.resize(room);
  console::write_string(page, name.c_str(), row, column);
  uint8_t mark_column = static_cast<uint8_t>(column + mark_offset());
  if (kind == LIST_FUNCTIONS_AND_LABELS && entry.kind == analyser::LABEL) {
    console::write_string(page, ":LABEL", row, mark_column);
  } else if (kind == LIST_LEVEL_COUNTS) {
    std::string text = std::to_string(count);
    if (text.size() > COUNT_WIDTH) text.resize(COUNT_WIDTH);
    console::write_string(page, text.c_str(), row, mark_column);
  }
}

bool shown_size_changed() {
  const ShownPage& p = shown();
  return p.state != nullptr && (p.rows != console::rows() || p.columns != console::columns());
}

// True when the page's names from `first` on are more than a page holds.
bool shown_overflows() {
  const ShownPage& p = shown();
  return p.items.size() > p.first + static_cast<size_t>(list_page_entries());
}

// The kept page laid out again at the terminal's size, from its item
// `first` on: the heading and as many names as the page holds.
void lay_out_shown(uint8_t page) {
  ShownPage& p = shown();
  p.rows = console::rows();
  p.columns = console::columns();
  console::clear_rows(page, LIST_HEADING_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  write_heading(page, p.heading_entry, *p.state, p.kind);
  size_t end = std::min(p.items.size(), p.first + static_cast<size_t>(list_page_entries()));
  for (size_t i = p.first; i < end; ++i)
    write_name(page, *p.items[i].entry, p.items[i].count, static_cast<int>(i - p.first + 1),
               p.kind);
}

// The next key, the list's page laid out anew at each resize while it waits;
// `closing` when the list has ended, where a page that no longer holds all
// its names asks for the next page.
uint16_t wait_list_key(uint8_t page, bool closing) {
  auto follow_size = [&] {
    if (!shown_size_changed()) return;
    lay_out_shown(page);
    if (closing && shown_overflows()) {
      console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
      console::write_string(page, "Press ENTER to display next page ", PROMPT_ROW, PROMPT_COLUMN);
    }
  };
  if (console::keyboard().pending_scan < 0) {
    while (console::key_ready() == 0) follow_size();
    follow_size();  // a resize handed in with the key
  }
  return wait_whole_key();
}

}  // namespace

// The result is never null, which definition_of_file relies on when it hands it straight to
// strcmp. It belongs to the source set or is a literal, so callers must not free it.
const char* entry_file_name(const ViewerState& state, const analyser::TreeEntry* entry) {
  if (entry == nullptr || state.source_set == nullptr || entry->file_index < 0 ||
      entry->file_index >= state.source_set->count)
    return "";
  return state.source_set->names[entry->file_index];
}

void open_list_window(uint8_t page, int title, const char* exit_text) {
  shown() = ShownPage{};
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, title_row(title).c_str(), TITLE_ROW, 0);
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, exit_text, PROMPT_ROW, PROMPT_COLUMN);
}

bool ask_next_page(uint8_t page) {
  for (;;) {
    console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
    console::write_string(page, "Press ENTER to display next page ", PROMPT_ROW, PROMPT_COLUMN);
    uint16_t key = wait_list_key(page, false);
    if ((key & 0xff) != ENTER) {
      show_exit_text(page);
      return false;
    }
    if (!shown_overflows()) break;
    shown().first += static_cast<size_t>(list_page_entries());
    lay_out_shown(page);
  }
  console::clear_rows(page, LIST_HEADING_ROW + 1, PAGE_LAST_ROW, ATTR_NORMAL);
  show_exit_text(page);
  return true;
}

void close_list(uint8_t page) {
  for (;;) {
    if (shown_overflows()) {
      console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
      console::write_string(page, "Press ENTER to display next page ", PROMPT_ROW, PROMPT_COLUMN);
    }
    uint16_t key = wait_list_key(page, true);
    if (!shown_overflows() || (key & 0xff) != ENTER) break;
    shown().first += static_cast<size_t>(list_page_entries());
    lay_out_shown(page);
    if (!shown_overflows()) show_exit_text(page);
  }
  shown() = ShownPage{};
}

bool write_list_entry(uint8_t page, const analyser::TreeEntry* entry, const ViewerState& state,
                      int& n, ListKind kind) {
  if (n > 0 && shown_size_changed()) lay_out_shown(page);
  if (n > list_page_entries()) {
    if (!ask_next_page(page)) return true;
    n = 0;
  }
  if (n == 0) {
    ShownPage& p = shown();
    p = ShownPage{&state, kind, entry, {}, 0, console::rows(), console::columns()};
    write_heading(page, entry, state, kind);
    return false;
  }
  if (entry == nullptr) return false;
  shown().items.push_back({entry, state.list_count});
  write_name(page, *entry, state.list_count, n, kind);
  return false;
}

bool add_list_entry(uint8_t page, const analyser::TreeEntry& entry, const ViewerState& state,
                    int& n, ListKind kind) {
  if (write_list_entry(page, &entry, state, n, kind)) return true;
  ++n;
  // n is 1 here only when the step wrote a heading. For the 35th entry n goes 35, 0, 1, the name
  // is written at place 1 and n ends at 2.
  if (n != 1) return false;
  if (write_list_entry(page, &entry, state, n, kind)) return true;
  ++n;
  return false;
}

void blank_prompt_and_status(uint8_t page) {
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
}

uint16_t wait_whole_key() {
  console::Keyboard& k = console::keyboard();
  if (k.pending_scan >= 0) {  // the rest of a key read by halves
    uint8_t scan = static_cast<uint8_t>(k.pending_scan);
    // Reset before returning, or the same half would be delivered again at the next call.
    k.pending_scan = -1;
    return console::key_word(scan, 0);
  }
  return console::read_key();
}

uint16_t take_waiting_key() {
  // Checked first because wait_whole_key would block with no key waiting.
  if (console::key_hit() == 0) return 0;
  return wait_whole_key();
}

bool is_esc_key(uint16_t word) { return (word & 0xff) == console::ESC_CHARACTER; }

}  // namespace viewer
