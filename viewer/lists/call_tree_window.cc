// The call tree window. The Logical Tree lists every entry after the entry
// of the function that holds it, so the caller of an entry at level L is
// the nearest entry before it at level L - 1.
#include "lists/call_tree_window.h"

#include <cstdio>
#include <cstring>

#include "keyboard.h"
#include "lists/list_window.h"
#include "pages.h"
#include "rendering.h"

namespace viewer {

namespace {

using analyser::TreeEntry;
using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

constexpr uint8_t CHAIN_STOP_ROW = 4;  // left blank: the chain ends above 5
constexpr int BAR_SPARE = 15;          // columns right of the bar: 65 of 80
constexpr size_t FILE_COLUMN_WIDTH = 15;

// The part of a file name after its last folder separator, at most 15
// characters; a name without a separator is taken whole.
std::string file_without_folders(const char* name) {
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  std::string file = base;
  if (base != name && file.size() > FILE_COLUMN_WIDTH) file.resize(FILE_COLUMN_WIDTH);
  return file;
}

bool passed_over(const TreeEntry& e) {
  return e.kind == analyser::PROTO || e.kind == analyser::MACRO;
}

}  // namespace

std::string format_call_tree_line(const TreeEntry& entry, const char* file_name) {
  char head[32];
  std::snprintf(head, sizeof head, "%-5d   ", entry.line);
  char file[48];
  std::snprintf(file, sizeof file, "%-15s   ", file_without_folders(file_name).c_str());
  char level[16];
  std::snprintf(level, sizeof level, "%-2d   ", entry.level);
  std::string text = std::string(head) + file + level + entry.name;
  if (text.size() > static_cast<size_t>(console::columns())) text.resize(console::columns());
  return text;
}

namespace {

// The window for the terminal's size: the cursor's line on the last page
// row, its callers above it; the message when the rows run out first.
void draw_call_tree(const ViewerState& state) {
  const uint8_t page = LOGICAL_TREE;
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  console::write_attr_string(page, ATTR_NORMAL, title_row(TITLE_CALL_TREE).c_str(), TITLE_ROW, 0);
  const TreeEntry* cursor = state.cursor_line[LOGICAL_TREE].entry;
  int row = PAGE_LAST_ROW;
  int level = cursor != nullptr ? cursor->level : -1;
  const std::string bar(static_cast<size_t>(console::columns() - BAR_SPARE), ' ');
  // The cursor line itself always shows, whatever its kind; above it the
  // callers, one level less on each row.
  for (const TreeEntry* e = cursor; e != nullptr && row > CHAIN_STOP_ROW && level >= 0;
       e = e->prev) {
    if (e != cursor && (e->level != level || passed_over(*e))) continue;
    uint8_t r = static_cast<uint8_t>(row);
    console::write_attr_string(page, ATTR_HIGHLIGHT, bar.c_str(), r, 0);
    console::write_string(page, format_call_tree_line(*e, entry_file_name(state, e)).c_str(), r, 0);
    --row;
    --level;
  }
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_string(page, "Press ESC to exit CALL TREE ", PROMPT_ROW, PROMPT_COLUMN);
  if (row == CHAIN_STOP_ROW && level >= 0)
    show_status(page, "Out of display lines...cannot display more lower levels ");
}

}  // namespace

void show_call_tree(const ViewerState& state) {
  const uint8_t page = LOGICAL_TREE;
  draw_call_tree(state);
  // Drawn again at each resize while it waits for Esc: the chain stays on
  // the page's last rows, however many there are.
  int rows = console::rows(), columns = console::columns();
  for (;;) {
    while (console::key_ready() == 0) {
      if (rows == console::rows() && columns == console::columns()) continue;
      rows = console::rows();
      columns = console::columns();
      console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
      draw_call_tree(state);
    }
    if ((console::read_key() >> 8) == console::SCAN_ESC) break;
  }
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
}

}  // namespace viewer
