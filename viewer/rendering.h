// What a view page shows, row by row: the frame (function key rows, header,
// title, separator, prompt and status lines), the header's values, and the
// page of lines with the cursor bar: 18 lines on rows 4 to 21 of a page of
// 80 by 25, and every row and column of a larger one.
#pragma once
#include <cstdint>
#include <string>

#include "pages.h"
#include "view_lines.h"
#include "viewer_state.h"

namespace viewer {

// The rows of the frame's foot, counted from the bottom of the page: they
// keep to the last rows whatever the terminal's height, and each stands
// for its row number on the pages' current size (22, 23 and 24 of 25).
struct RowFromBottom {
  int from_bottom;
  operator uint8_t() const { return static_cast<uint8_t>(console::rows() - from_bottom); }
};

inline constexpr uint8_t PAGE_FIRST_ROW = 4;
inline constexpr RowFromBottom PAGE_LAST_ROW{4};
inline constexpr uint8_t HEADER_ROW = 2;
inline constexpr uint8_t TITLE_ROW = 3;
inline constexpr RowFromBottom SEPARATOR_ROW{3};
inline constexpr RowFromBottom PROMPT_ROW{2};
inline constexpr uint8_t PROMPT_COLUMN = 1;
inline constexpr RowFromBottom STATUS_ROW{1};
inline constexpr uint8_t STATUS_COLUMN = 8;

// How far the header's right-hand fields stand from where an 80-column
// page has them: they keep to the row's end, the file name taking the room
// between.
inline int header_shift() { return console::columns() - console::COLUMNS; }

// The title table, in its order; entry 10 is the plain separator.
enum Title {
  TITLE_LOGICAL_TREE,
  TITLE_LOGICAL_FILE,
  TITLE_PHYSICAL_TREE,
  TITLE_PHYSICAL_FILE,
  TITLE_PRINT_MENU,
  TITLE_HELP_MENU,
  TITLE_CALL_TREE,
  TITLE_CALLED_BY,
  TITLE_USED_IN,
  TITLE_DEFINED_FUNCTIONS,
  TITLE_SEPARATOR,
  TITLE_CALLED_FUNCTIONS,
  TITLE_COUNT
};

// The title row of a title table entry, as wide as the page.
std::string title_row(int title);

// The frame texts of a view's page.
std::string function_key_row(int view, int row);  // rows 0 and 1
std::string header_template(int view);

// A file name within `width` columns: as it is when it fits, else "..."
// and its end, which names the file (a long path loses its folders first).
std::string fitted_file_name(const std::string& name, size_t width);

// The text of a line as a row shows it, at most as wide as the page.
// A tree line's number takes `number_width` columns (5 at least) and three
// blanks, so names stay aligned by level. A node whose body is shown
// elsewhere (a brief tree) has " ..." after its name.
std::string format_tree_line(const analyser::TreeEntry& entry, int indent_unit,
                             int number_width = 5);

// Blanks the page rows (4 to 21 of 25) of the view's page and writes the
// lines from page_top, the cursor line as the bar. Cannot fail.
void paint_page(const ViewerState& state, int view);

// Writes `line` on `row` of the view's page in `attribute`, the whole row:
// a tree line as format_tree_line gives it, a source line laid out as
// lay_out_source_text does (tabs, UTF-8, the cut mark).
void write_view_line(const ViewerState& state, int view, uint8_t row, const LineRef& line,
                     uint8_t attribute);

// Writes `line` on `row` of the view's page in ATTR_NORMAL, the row blanked
// first: the cursor's line without its bar before the page moves on.
void write_line_plain(const ViewerState& state, int view, uint8_t row, const LineRef& line);
// Rewrites only the cursor line as the bar, when it is on the page shown
// from page_top; otherwise nothing changes. Cannot fail.
void highlight_cursor_line(const ViewerState& state, int view);
// Rewrites the title row and the page of lines (after a window covered
// them). Cannot fail.
void redraw_view(const ViewerState& state, int view);
// Rewrites the header row's values (file, level or line number, kind,
// Scroll Lock) from the cursor line, and moves the page's cursor to the
// prompt line (row 23 of 25, column 1), where questions are typed. The kind word
// of a node whose body is shown elsewhere is "SEEN ". Cannot fail.
void update_header(const ViewerState& state, int view);

// Blanks the status line from column 8 and writes a message there, cut
// to the end of the row; the terminal shows it at once.
void show_status(int view, const char* message);

}  // namespace viewer
