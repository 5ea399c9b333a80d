// The four display pages in memory and the screen primitives on them:
// cursor, character and attribute writes, clearing, scrolling, the visible
// page, the video mode and the teletype write.
#include "pages.h"

#include <cstring>

namespace console {

namespace {

// Tests against the size in use, not the storage: at 25 by 80, (24, 79) is inside and (25, 0) is
// not, though the array has a row 25.
bool inside(uint8_t page, int row, int column) {
  return page < PAGES && row >= 0 && row < rows() && column >= 0 && column < columns();
}

// A change to a page matters to the terminal only if the page is shown.
void changed(uint8_t page) {
  // The terminal compares this counter with the value it last showed and skips the copy when they
  // are equal, so a visible write that is not counted stays unseen.
  if (page == screen().visible) ++screen().changes;
}

// Both ends are included, and nothing is written when `from` is past `to`. There is no bounds
// check here, so callers pass ranges within the array. The new cells have `unicode` 0, which also
// removes wide characters and their tails.
void blank_row_part(Page& p, int row, int from, int to, uint8_t attribute) {
  for (int c = from; c <= to; ++c) p.cells[row][c] = Cell{' ', attribute};
}

ResizeHook& resize_hook() {
  static ResizeHook hook = nullptr;
  return hook;
}

// A page as a fresh machine has it: blank, its cursor home; in place, as a
// page is too large to be built on the stack.
void blank_page(Page& p) {
  for (int r = 0; r < MAX_ROWS; ++r) blank_row_part(p, r, 0, MAX_COLUMNS - 1, ATTR_NORMAL);
  p.cursor_row = p.cursor_column = 0;
}

}  // namespace

// Static storage, as the four pages take about 1.3 MB at 8 bytes a cell (160 x 255 x 8 x 4).
Screen& screen() {
  static Screen s;
  return s;
}

int rows() { return screen().rows; }
int columns() { return screen().columns; }

void reset_screen() {
  Screen& s = screen();
  for (Page& p : s.pages) blank_page(p);
  s.visible = 0;
  s.mode = START_MODE;
  s.rows = ROWS;
  s.columns = COLUMNS;
  resize_hook() = nullptr;
  // Counted on, not set back to 0: a restarted count could equal the one last shown and hide the
  // reset.
  ++s.changes;
}

void set_resize_hook(ResizeHook hook) { resize_hook() = hook; }

bool set_screen_size(int rows, int columns) {
  Screen& s = screen();
  // The size is cut before it is compared, so asking for 20 by 70 on a page of 25 by 80 changes
  // nothing and returns false.
  rows = rows < ROWS ? ROWS : rows > MAX_ROWS ? MAX_ROWS : rows;
  columns = columns < COLUMNS ? COLUMNS : columns > MAX_COLUMNS ? MAX_COLUMNS : columns;
  if (rows == s.rows && columns == s.columns) return false;
  int old_rows = s.rows, old_columns = s.columns;
  // Stored before the hook runs, so that rows() and columns() already give the new size there; the
  // old one reaches it only as arguments.
  s.rows = rows;
  s.columns = columns;
  if (resize_hook() != nullptr) resize_hook()(old_rows, old_columns);
  // Must follow the hook, which may still need the cells cut off. From 50 by 100 to 30 by 90, rows
  // 30 to 159 are blanked whole and rows 0 to 29 from column 90 on.
  for (Page& p : s.pages)
    for (int r = 0; r < MAX_ROWS; ++r) {
      if (r >= rows)
        blank_row_part(p, r, 0, MAX_COLUMNS - 1, ATTR_NORMAL);
      else if (columns < MAX_COLUMNS)
        blank_row_part(p, r, columns, MAX_COLUMNS - 1, ATTR_NORMAL);
    }
  ++s.changes;
  return true;
}

void set_cursor(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= PAGES) return;
  screen().pages[page].cursor_row = row;
  screen().pages[page].cursor_column = column;
  changed(page);
}

void get_cursor(uint8_t page, uint8_t& row, uint8_t& column) {
  if (page >= PAGES) {
    row = column = 0;
    return;
  }
  row = screen().pages[page].cursor_row;
  column = screen().pages[page].cursor_column;
}

void put_char_attr(uint8_t page, uint8_t attribute, uint8_t character) {
  if (page >= PAGES) return;
  Page& p = screen().pages[page];
  if (!inside(page, p.cursor_row, p.cursor_column)) return;
  p.cells[p.cursor_row][p.cursor_column] = Cell{character, attribute};
  changed(page);
}

void put_char(uint8_t page, uint8_t character) {
  if (page >= PAGES) return;
  Page& p = screen().pages[page];
  if (!inside(page, p.cursor_row, p.cursor_column)) return;
  Cell& cell = p.cells[p.cursor_row][p.cursor_column];
  cell.character = character;
  // show_page prefers a nonzero `unicode` to the character, so the old glyph would go on showing
  // if this were left.
  cell.unicode = 0;
  changed(page);
}

void write_cells(uint8_t page, const Cell* cells, int count, uint8_t row, uint8_t column) {
  if (!inside(page, row, column)) return;
  Page& p = screen().pages[page];
  // `column + i` is an int and cannot wrap at 255. With 80 columns, 5 cells at column 78 are cut
  // to the first 2.
  for (int i = 0; i < count && column + i < columns(); ++i) p.cells[row][column + i] = cells[i];
  changed(page);
}

void write_attr_string(uint8_t page, uint8_t attribute, const char* text, uint8_t row,
                       uint8_t column) {
  // Empty text, or a start past the right edge, leaves the cursor where it was.
  for (int i = 0; text[i] != '\0' && column + i < columns(); ++i) {
    set_cursor(page, row, static_cast<uint8_t>(column + i));
    put_char_attr(page, attribute, static_cast<uint8_t>(text[i]));
  }
}

void write_string(uint8_t page, const char* text, uint8_t row, uint8_t column) {
  for (int i = 0; text[i] != '\0' && column + i < columns(); ++i) {
    set_cursor(page, row, static_cast<uint8_t>(column + i));
    put_char(page, static_cast<uint8_t>(text[i]));
  }
}

void clear_to_eol(uint8_t page, uint8_t row, uint8_t column, uint8_t attribute) {
  // Comes before the check, so the cursor moves even when nothing is blanked.
  set_cursor(page, row, column);
  if (!inside(page, row, column)) return;
  blank_row_part(screen().pages[page], row, column, columns() - 1, attribute);
  changed(page);
}

void clear_rows(uint8_t page, uint8_t first_row, uint8_t last_row, uint8_t attribute) {
  // The counter is an int because a byte could never pass a `last_row` of 255, and the loop would
  // not end.
  for (int r = first_row; r <= last_row; ++r)
    clear_to_eol(page, static_cast<uint8_t>(r), 0, attribute);
}

void set_page(uint8_t page) {
  if (page >= PAGES) return;
  screen().visible = page;
  ++screen().changes;
}

void get_page(uint8_t& page) { page = screen().visible; }

void scroll_window(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right, uint8_t direction) {
  if (bottom >= rows()) bottom = static_cast<uint8_t>(rows() - 1);
  if (right >= columns()) right = static_cast<uint8_t>(columns() - 1);
  // After the cut, this also catches a window that starts wholly below or to the right of the
  // page.
  if (top > bottom || left > right) return;
  Page& p = screen().pages[screen().visible];
  int height = bottom - top + 1;
  // For rows 5 to 14 the height is 10. Scrolling up by 3 copies rows 8 to 14 onto 5 to 11 and
  // blanks 12 to 14; with 0 lines the shift is 10, no row is copied and all ten are blanked.
  int shift = (lines == 0 || lines >= height) ? height : lines;
  size_t width = static_cast<size_t>(right - left + 1) * sizeof(Cell);
  if (direction == 1) {
    // Goes from the top down so that each row is read before it is overwritten; scrolling down
    // goes from the bottom up for the same reason.
    for (int r = top; r + shift <= bottom; ++r)
      std::memcpy(&p.cells[r][left], &p.cells[r + shift][left], width);
    for (int r = bottom - shift + 1; r <= bottom; ++r) blank_row_part(p, r, left, right, attribute);
  } else {
    for (int r = bottom; r - shift >= top; --r)
      std::memcpy(&p.cells[r][left], &p.cells[r - shift][left], width);
    for (int r = top; r < top + shift; ++r) blank_row_part(p, r, left, right, attribute);
  }
  ++screen().changes;
}

// Unlike reset_screen, this keeps the page size and the resize hook.
void set_video_mode(uint8_t mode) {
  for (Page& p : screen().pages) blank_page(p);
  screen().visible = 0;
  screen().mode = mode;
  ++screen().changes;
}

void get_video_mode(uint8_t& mode) { mode = screen().mode; }

void teletype_write(uint8_t character) {
  uint8_t page = screen().visible;
  Page& p = screen().pages[page];
  int row = p.cursor_row, column = p.cursor_column;
  switch (character) {
    case '\r':
      column = 0;
      break;
    case '\n':
      // The column stays: only a carriage return goes back to column 0.
      ++row;
      break;
    case '\b':
      if (column > 0) --column;
      break;
    case 7:
      break;  // the bell rings nothing here
    default:
      if (inside(page, row, column)) {
        p.cells[row][column].character = character;
        p.cells[row][column].unicode = 0;
      }
      ++column;
      break;
  }
  int last_row = rows() - 1, last_column = columns() - 1;
  // Wraps at once: a character written in column 79 of 80 leaves the cursor at column 0 of the
  // next row, which can itself cause the scroll below.
  if (column > last_column) {
    column = 0;
    ++row;
  }
  if (row > last_row) {  // the teletype scrolls the whole page up
    // The uncovered row takes the attribute of the bottom right cell, read before the rows move.
    scroll_window(1, p.cells[last_row][last_column].attribute, 0, 0, static_cast<uint8_t>(last_row),
                  static_cast<uint8_t>(last_column), 1);
    row = last_row;
  }
  p.cursor_row = static_cast<uint8_t>(row);
  p.cursor_column = static_cast<uint8_t>(column);
  ++screen().changes;
}

}  // namespace console
