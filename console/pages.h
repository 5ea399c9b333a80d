// The four display pages in memory, standing in for video memory: cells of
// a character byte and an attribute byte, a cursor per page, one visible
// page and a video mode. The pages are 80 by 25 cells, or as large as the
// terminal when it is larger (up to MAX_ROWS by MAX_COLUMNS). Every screen
// primitive works on them; the terminal shows the visible page.
#pragma once
#include <cstdint>

namespace console {

// The least size of a page, and what it is until the terminal is larger.
inline constexpr int ROWS = 25;
inline constexpr int COLUMNS = 80;
// The most cells a page can have: coordinates are bytes.
inline constexpr int MAX_ROWS = 160;
inline constexpr int MAX_COLUMNS = 255;
inline constexpr int PAGES = 4;

inline constexpr uint8_t ATTR_NORMAL = 7;
inline constexpr uint8_t ATTR_HIGHLIGHT = 80;
inline constexpr uint8_t TEXT_MODE = 2;   // 80 x 25, 16 grey levels
inline constexpr uint8_t START_MODE = 3;  // what the screen is in before

// The right half of a wide character: drawn by the cell before it.
inline constexpr char32_t WIDE_TAIL = 0xFFFFFFFF;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = ATTR_NORMAL;
  // A character from beyond the PC's set, shown instead of `character`
  // (which holds a stand-in for whoever reads the cell as a PC's); 0 for
  // none, WIDE_TAIL for the right half of a wide one. Every write of a
  // PC character clears it.
  char32_t unicode = 0;
};

// The current size of the pages: rows() by columns() cells, 25 by 80 at
// least.
int rows();
int columns();

// One row of a page: cells up to MAX_COLUMNS, of which the first columns()
// are in use; a range over the row gives those.
struct Row {
  Cell cells[MAX_COLUMNS];
  Cell& operator[](int column) { return cells[column]; }
  const Cell& operator[](int column) const { return cells[column]; }
  Cell* begin() { return cells; }
  Cell* end() { return cells + columns(); }
  const Cell* begin() const { return cells; }
  const Cell* end() const { return cells + columns(); }
};

struct Page {
  Row cells[MAX_ROWS];
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
};

struct Screen {
  Page pages[PAGES];
  uint8_t visible = 0;
  uint8_t mode = START_MODE;
  int rows = ROWS;
  int columns = COLUMNS;
  uint64_t changes = 0;  // grows with every change that could be seen
};

// The one screen of the program.
Screen& screen();

// Gives the pages a new size, `rows` by `columns` cut to the least and the
// most size. Every cell keeps its place. When the size changed, the resize
// hook is called with the old size, while the cells outside the new size
// still hold what they held; then those cells are blanked, so that a page
// that grows shows blanks there. True when the size changed.
bool set_screen_size(int rows, int columns);

// Called by set_screen_size when the size changed: the owner of the pages
// lays them out anew (null: none).
using ResizeHook = void (*)(int old_rows, int old_columns);
void set_resize_hook(ResizeHook hook);

// Back to the state of a freshly started machine, 80 by 25 and no resize
// hook (for tests).
void reset_screen();

// Screen primitives. None can fail. A page number of 4 or more is ignored
// (get_cursor then gives 0, 0). The cursor may be set outside the page: it
// stays there, and a character written at such a cursor is dropped.

// Moves the page's cursor; the next put_char writes there.
void set_cursor(uint8_t page, uint8_t row, uint8_t column);
void get_cursor(uint8_t page, uint8_t& row, uint8_t& column);
// Writes one cell at the page's cursor, which does not move.
void put_char_attr(uint8_t page, uint8_t attribute, uint8_t character);
void put_char(uint8_t page, uint8_t character);  // keeps the cell's attribute
// Writes `text` from (row, column) to the right, cut at the page's edge;
// the cursor is left on the last cell written.
void write_attr_string(uint8_t page, uint8_t attribute, const char* text, uint8_t row,
                       uint8_t column);
void write_string(uint8_t page, const char* text, uint8_t row, uint8_t column);
// Copies `count` prepared cells to (row, column) onward, cut at the page's
// edge; the cursor does not move. For text laid out beforehand (characters
// beyond the PC's set, wide ones).
void write_cells(uint8_t page, const Cell* cells, int count, uint8_t row, uint8_t column);
// Blanks the row from `column` to its end in `attribute` and leaves the
// cursor at (row, column); a row or column outside the page blanks nothing.
void clear_to_eol(uint8_t page, uint8_t row, uint8_t column, uint8_t attribute);
// Blanks whole rows first_row to last_row; the cursor ends at column 0 of
// the last row.
void clear_rows(uint8_t page, uint8_t first_row, uint8_t last_row, uint8_t attribute);
// Makes a page the visible one.
void set_page(uint8_t page);
void get_page(uint8_t& page);
// Scrolls the window (top, left)-(bottom, right) of the VISIBLE page, not
// of a page named by the caller, by `lines` rows (0, or the window's
// height or more: blanks it), up when `direction` is 1, else down; the rows
// uncovered are blanked in `attribute`. The window is cut to the page; the
// cursor does not move.
void scroll_window(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right, uint8_t direction);
// Setting a mode blanks all four pages, homes their cursors and makes
// page 0 visible.
void set_video_mode(uint8_t mode);
void get_video_mode(uint8_t& mode);

// A teletype write at the visible page's cursor, which it advances: what
// standard output shows while the viewer owns the screen.
void teletype_write(uint8_t character);

}  // namespace console
