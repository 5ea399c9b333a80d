// The list window: its frame, the heading, the two columns of names and
// the page question shared by every list the viewer shows.
#include "lists/list_window.h"

#include <cstdio>
#include <cstring>
#include <string>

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

void show_exit_text(uint8_t page) {
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_string(page, "Press ESC to exit ", PROMPT_ROW, PROMPT_COLUMN);
}

// The heading of a list by file: a long file name keeps its end, so the
// heading names the file and its list within the row.
std::string by_file(const char* file_name, const char* list) {
  return fitted_file_name(file_name, console::columns() - std::strlen(list)) + list;
}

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
      char text[48];
      std::snprintf(text, sizeof text, "functions called at level: %d ", state.list_level);
      return text;
    }
  }
  return "";
}

}  // namespace

const char* entry_file_name(const ViewerState& state, const analyser::TreeEntry* entry) {
  if (entry == nullptr || state.source_set == nullptr || entry->file_index < 0 ||
      entry->file_index >= state.source_set->count)
    return "";
  return state.source_set->names[entry->file_index];
}

void open_list_window(uint8_t page, int title, const char* exit_text) {
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, title_row(title).c_str(), TITLE_ROW, 0);
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, exit_text, PROMPT_ROW, PROMPT_COLUMN);
}

bool ask_next_page(uint8_t page) {
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_string(page, "Press ENTER to display next page ", PROMPT_ROW, PROMPT_COLUMN);
  uint16_t key = wait_whole_key();
  if ((key & 0xff) != ENTER) {
    show_exit_text(page);
    return false;
  }
  console::clear_rows(page, LIST_HEADING_ROW + 1, PAGE_LAST_ROW, ATTR_NORMAL);
  show_exit_text(page);
  return true;
}

bool write_list_entry(uint8_t page, const analyser::TreeEntry* entry, const ViewerState& state,
                      int& n, ListKind kind) {
  if (n > list_page_entries()) {
    if (!ask_next_page(page)) return true;
    n = 0;
  }
  if (n == 0) {
    if (kind == LIST_FUNCTIONS_AND_LABELS || kind == LIST_CALLED_FUNCTIONS ||
        kind == LIST_LEVEL_COUNTS)
      console::clear_to_eol(page, LIST_HEADING_ROW, 0, ATTR_NORMAL);
    std::string text = heading(entry, state, kind);
    // A long search string ends with the row.
    if (text.size() > static_cast<size_t>(console::columns())) text.resize(console::columns());
    console::write_string(page, text.c_str(), LIST_HEADING_ROW, 0);
    return false;
  }
  if (entry == nullptr) return false;
  int half = list_page_entries() / 2;
  bool left = n <= half;
  uint8_t row = static_cast<uint8_t>(LIST_HEADING_ROW + (left ? n : n - half));
  uint8_t column = left ? LEFT_COLUMN : right_column();
  // A long name is cut at its column's edge, or before the mark that
  // follows it.
  bool marked = (kind == LIST_FUNCTIONS_AND_LABELS && entry->kind == analyser::LABEL) ||
                kind == LIST_LEVEL_COUNTS;
  size_t room = marked ? mark_offset() - 1u
                : left ? right_column() - LEFT_COLUMN - 1u
                       : static_cast<size_t>(console::columns() - right_column());
  std::string name = entry->name;
  if (name.size() > room) name.resize(room);
  console::write_string(page, name.c_str(), row, column);
  uint8_t mark_column = static_cast<uint8_t>(column + mark_offset());
  if (kind == LIST_FUNCTIONS_AND_LABELS && entry->kind == analyser::LABEL) {
    console::write_string(page, ":LABEL", row, mark_column);
  } else if (kind == LIST_LEVEL_COUNTS) {
    std::string count = std::to_string(state.list_count);
    if (count.size() > COUNT_WIDTH) count.resize(COUNT_WIDTH);
    console::write_string(page, count.c_str(), row, mark_column);
  }
  return false;
}

bool add_list_entry(uint8_t page, const analyser::TreeEntry& entry, const ViewerState& state,
                    int& n, ListKind kind) {
  if (write_list_entry(page, &entry, state, n, kind)) return true;
  ++n;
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
    k.pending_scan = -1;
    return console::key_word(scan, 0);
  }
  return console::read_key();
}

uint16_t take_waiting_key() {
  if (console::key_hit() == 0) return 0;
  return wait_whole_key();
}

bool is_esc_key(uint16_t word) { return (word & 0xff) == console::ESC_CHARACTER; }

}  // namespace viewer
