// The four display pages in memory, standing in for video memory: 80 by 25
// cells of a character byte and an attribute byte, a cursor per page, one
// visible page and a video mode. Every screen primitive works on them; the
// terminal shows the visible page.
#pragma once
#include <cstdint>

namespace console {

inline constexpr int ROWS = 25;
inline constexpr int COLUMNS = 80;
inline constexpr int PAGES = 4;

inline constexpr uint8_t ATTR_NORMAL = 7;
inline constexpr uint8_t ATTR_HIGHLIGHT = 80;
inline constexpr uint8_t TEXT_MODE = 2;   // 80 x 25, 16 grey levels
inline constexpr uint8_t START_MODE = 3;  // what the screen is in before

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = ATTR_NORMAL;
};

struct Page {
  Cell cells[ROWS][COLUMNS];
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
};

struct Screen {
  Page pages[PAGES];
  uint8_t visible = 0;
  uint8_t mode = START_MODE;
  uint64_t changes = 0;  // grows with every change that could be seen
};

// The one screen of the program.
Screen& screen();

// Back to the state of a freshly started machine (for tests).
void reset_screen();

// Screen primitives. Coordinates outside the page are ignored.
void set_cursor(uint8_t page, uint8_t row, uint8_t column);
void get_cursor(uint8_t page, uint8_t& row, uint8_t& column);
void put_char_attr(uint8_t page, uint8_t attribute, uint8_t character);
void put_char(uint8_t page, uint8_t character);
void write_attr_string(uint8_t page, uint8_t attribute, const char* text,
                       uint8_t row, uint8_t column);
void write_string(uint8_t page, const char* text, uint8_t row, uint8_t column);
void clear_to_eol(uint8_t page, uint8_t row, uint8_t column, uint8_t attribute);
void clear_rows(uint8_t page, uint8_t first_row, uint8_t last_row,
                uint8_t attribute);
void set_page(uint8_t page);
void get_page(uint8_t& page);
void scroll_window(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                   uint8_t bottom, uint8_t right, uint8_t direction);
void set_video_mode(uint8_t mode);
void get_video_mode(uint8_t& mode);

// A teletype write at the visible page's cursor, which it advances: what
// standard output shows while the viewer owns the screen.
void teletype_write(uint8_t character);

}  // namespace console
