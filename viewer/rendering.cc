// Painting the views: the frame of every page, the header's values, the
// title row, the page of tree or source lines and the cursor bar.
#include "rendering.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pages.h"
#include "source_text.h"
#include "terminal.h"

namespace viewer {

namespace {

using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

// Above 127, hence the cast: where char is signed this is a negative value, so code that compares
// it or uses it as an index must go through uint8_t.
constexpr char DOUBLE_LINE = static_cast<char>(205);

// Indexed by title number, and redraw_view passes a view's number as its title, so the order is
// fixed. Each slot needs a string: one left out would be a null pointer, which title_row would
// hand to strlen.
const char* const TITLES[TITLE_COUNT] = {"LOGICAL TREE",
                                         "LOGICAL FILE",
                                         "PHYSICAL TREE",
                                         "PHYSICAL FILE",
                                         "PRINT MENU",
                                         "HELP MENU",
                                         "CALL TREE",
                                         "CALLED BY",
                                         "USED IN",
                                         "DEFINED FUNCTIONS",
                                         "",
                                         "CALLED FUNCTIONS"};

// Indexed by an entry's kind, up to REF. All words are five characters wide, so "GOTO " fully
// covers a "MACRO" written there before.
const char* const KIND_WORDS[] = {"PROTO", "CALL ", "DEFN ", "MACRO",
                                  "RECUR", "GOTO ", "LABEL", "REF  "};

// `text` placed at `column` of a row of blanks as wide as the page.
std::string row_with(const char* text, int column) {
  // `column` must not pass the width, or replace throws. Text running over the end makes the row
  // longer, and the resize cuts it back: 38 characters at column 39 end at column 76 and fit a row
  // of 80.
  size_t width = static_cast<size_t>(console::columns());
  std::string row(width, ' ');
  row.replace(static_cast<size_t>(column), std::strlen(text), text);
  row.resize(width);
  return row;
}

// A view's number is also the number of its page. The row is not cleared first, so `text` should
// be as wide as the page.
void write_row(int view, uint8_t row, uint8_t attribute, const std::string& text) {
  console::write_attr_string(static_cast<uint8_t>(view), attribute, text.c_str(), row, 0);
}

}  // namespace

// A double line across the page with the title set into it from column 30, so "CALL TREE" takes
// columns 30 to 38. The separator and any number outside the table give the plain line. The page
// must be at least 30 columns wide for the replace.
std::string title_row(int title) {
  size_t width = static_cast<size_t>(console::columns());
  std::string row(width, DOUBLE_LINE);
  if (title >= 0 && title < TITLE_COUNT && title != TITLE_SEPARATOR)
    row.replace(30, std::strlen(TITLES[title]), TITLES[title]);
  row.resize(width);
  return row;
}

// Any `row` other than 0 gives the second line. The logical tree's first line is 79 characters
// long and so starts at column 0; the shorter ones are indented. Views that are not trees share
// the default case.
std::string function_key_row(int view, int row) {
  switch (view) {
    case LOGICAL_TREE:
      return row == 0 ? row_with(
                            "F1:Help F2:Logical/Physical F3:Function List "
                            "F4:Call Tree F5:Function Called By",
                            0)
                      : row_with(
                            "F7:Select Call Level(s) F8:Find F9:Previous "
                            "Line F10:Next Line",
                            17);
    case PHYSICAL_TREE:
      return row == 0 ? row_with(
                            "F1:Help F2:Logical/Physical F3:Function List"
                            "         F5:Function Called By",
                            3)
                      : row_with("F8:Find F9:Previous Line F10:Next Line", 39);
    default:
      return row == 0 ? row_with(
                            "F1:Help F2:Logical/Physical F3:Function List"
                            "         F5:Function Called By",
                            3)
                      : row_with(
                            "F6:String Found In                  F8:Find "
                            "F9:Previous Line F10:Next Line",
                            3);
  }
}

// Holds only the fixed labels; update_header writes the values beside them, so the columns of both
// must change together: "Call Level:" fills 46 to 56 and the level starts at 57. The counts given
// to replace equal the label lengths, which keeps the row at page width.
std::string header_template(int view) {
  std::string row(static_cast<size_t>(console::columns()), ' ');
  size_t shift = static_cast<size_t>(header_shift());
  row.replace(1, 5, "File:");
  if (is_tree_view(view)) {
    row.replace(46 + shift, 11, "Call Level:");
    row.replace(63 + shift, 8, "FUNCTION");
  } else {
    row.replace(57 + shift, 12, "Line number:");
  }
  return row;
}

// Keeps the end of the name, where paths differ most: "source/main.c" in 10 columns becomes
// ".../main.c". With 3 columns or fewer there is no room for the dots and a name beside them, so
// the bare end is returned.
std::string fitted_file_name(const std::string& name, size_t width) {
  if (name.size() <= width) return name;
  if (width <= 3) return name.substr(name.size() - width);
  return "..." + name.substr(name.size() - (width - 3));
}

std::string format_tree_line(const analyser::TreeEntry& entry, int indent_unit, int number_width) {
  char number[16];
  std::snprintf(number, sizeof number, "%-*ld", std::clamp(number_width, 5, 11),
                static_cast<long>(entry.line));
  std::string text = number;
  text += "   ";
  size_t width = static_cast<size_t>(console::columns());
  // A negative level or unit counts as no indent, and the blanks are capped at the page width, so
  // a very deep entry does not build a huge string.
  long indent = std::max<long>(0, entry.level) * std::max(0, indent_unit);
  text.append(static_cast<size_t>(std::min<long>(indent, static_cast<long>(width))), ' ');
  if (text.size() < width) text += entry.name;
  // Added before the cut to page width, so a name that fills the row loses the marker.
  if (entry.body_elsewhere) text += " ...";  // its body is shown elsewhere
  if (text.size() > width) text.resize(width);
  return text;
}

namespace {

std::string format_source_line(const TextLine& line) {
  std::string text = line.text;
  if (text.size() > static_cast<size_t>(console::columns())) text.resize(console::columns());
  return text;
}

std::string format_line(const ViewerState& state, int view, const LineRef& line) {
  if (is_tree_view(view))
    return line.entry ? format_tree_line(*line.entry, state.indent_unit, state.number_width) : "";
  return line.text ? format_source_line(*line.text) : "";
}

}  // namespace

// Rewrites the whole row in one attribute, so the same call can draw the cursor bar or take it
// away.
void write_view_line(const ViewerState& state, int view, uint8_t row, const LineRef& line,
                     uint8_t attribute) {
  uint8_t page = static_cast<uint8_t>(view);
  // An existing source line is laid out as cells for the full width and needs no clearing. Tree
  // lines, and references without a text, take the path below.
  if (!is_tree_view(view) && line.text != nullptr) {
    console::Cell cells[console::MAX_COLUMNS];
    lay_out_source_text(line.text->text, attribute, cells, console::columns());
    console::write_cells(page, cells, console::columns(), row, 0);
    return;
  }
  // Clearing in the line's own attribute carries the cursor bar to the right edge when the text is
  // shorter than the row.
  console::clear_to_eol(page, row, 0, attribute);
  console::write_attr_string(page, attribute, format_line(state, view, line).c_str(), row, 0);
}

void write_line_plain(const ViewerState& state, int view, uint8_t row, const LineRef& line) {
  write_view_line(state, view, row, line, ATTR_NORMAL);
}

void paint_page(const ViewerState& state, int view) {
  uint8_t page = static_cast<uint8_t>(view);
  // The list may end before the last page row; the rows below it must not keep lines of the page
  // shown before.
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  LineRef line = state.page_top[view];
  for (uint8_t row = PAGE_FIRST_ROW; !line.empty() && row <= PAGE_LAST_ROW; ++row) {
    write_view_line(state, view, row, line,
                    line == state.cursor_line[view] ? ATTR_HIGHLIGHT : ATTR_NORMAL);
    line = next_line_of(view, line);
  }
}

// The cursor's row is not stored, so it is found by walking down from the page's top line. Nothing
// is drawn when the cursor line is not on the page, and a row highlighted earlier stays so until
// write_line_plain draws it again.
void highlight_cursor_line(const ViewerState& state, int view) {
  LineRef line = state.page_top[view];
  for (uint8_t row = PAGE_FIRST_ROW; !line.empty() && row <= PAGE_LAST_ROW; ++row) {
    if (line == state.cursor_line[view]) {
      write_view_line(state, view, row, line, ATTR_HIGHLIGHT);
      return;
    }
    line = next_line_of(view, line);
  }
}

void redraw_view(const ViewerState& state, int view) {
  uint8_t page = static_cast<uint8_t>(view);
  console::clear_rows(page, PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
  write_row(view, TITLE_ROW, ATTR_NORMAL, title_row(view));
  paint_page(state, view);
}

void update_header(const ViewerState& state, int view) {
  uint8_t page = static_cast<uint8_t>(view);
  int shift = header_shift();
  // Columns are given for a row of 80 and moved right by the header's shift on a wider page, as in
  // header_template.
  auto at = [shift](int column) { return static_cast<uint8_t>(column + shift); };
  // From column 6 the name may take 39 columns, 6 to 44, and it gains whatever the shift adds. The
  // field is blanked first, so a shorter name leaves no tail of the old one.
  size_t name_width = static_cast<size_t>(39 + shift);
  console::write_string(page, std::string(name_width, ' ').c_str(), HEADER_ROW, 6);
  const LineRef& cursor = state.cursor_line[view];
  std::string file_name;
  if (is_tree_view(view)) {
    // An index outside the source set, or no entry under the cursor, leaves the name empty.
    if (cursor.entry && state.source_set && cursor.entry->file_index >= 0 &&
        cursor.entry->file_index < state.source_set->count)
      file_name = state.source_set->names[cursor.entry->file_index];
  } else {
    file_name = view == LOGICAL_FILE ? state.logical_file_name : state.physical_file_name;
  }
  file_name = fitted_file_name(file_name, name_width);
  console::write_string(page, file_name.c_str(), HEADER_ROW, 6);
  char field[32];
  if (is_tree_view(view)) {
    int level = cursor.entry ? cursor.entry->level : 0;
    std::snprintf(field, sizeof field, "%2d/%2d", level, state.max_level);
    // Fifteen characters from column 57 end at 71, just before the kind word at 72.
    field[15] = '\0';  // never into the kind word
    console::write_string(page, field, HEADER_ROW, at(57));
    int kind = cursor.entry ? cursor.entry->kind : -1;
    // A kind outside the table, or no entry, writes five blanks to erase the previous word.
    const char* word = kind >= 0 && kind <= analyser::REF ? KIND_WORDS[kind] : "     ";
    if (cursor.entry && cursor.entry->body_elsewhere) word = "SEEN ";
    console::write_string(page, word, HEADER_ROW, at(72));
  } else {
    // The number in five columns from 72; a longer one moves left, and the
    // label with it, so that it ends before the Scroll Lock field.
    int digits = std::snprintf(field, sizeof field, "%-5ld",
                               static_cast<long>(cursor.text ? cursor.text->line_number : 0));
    // Up to five digits stay at column 72. Eight digits start at 77 - 8 = 69 and push the label to
    // 69 - 13 = 56, its 12 characters and one blank before the number.
    int number_column = std::min(72, 77 - digits);
    int label_column = std::min(57, number_column - 13);
    // Both label and number can move between calls, so everything from column 45 to 76 is blanked
    // before they are written.
    console::write_string(page, std::string(77 - 45, ' ').c_str(), HEADER_ROW, at(45));
    console::write_string(page, "Line number:", HEADER_ROW, at(label_column));
    console::write_string(page, field, HEADER_ROW, at(number_column));
  }
  console::write_string(page, state.scroll_mode == 1 ? "S+" : "S-", HEADER_ROW, at(78));
  console::set_cursor(page, PROMPT_ROW, 1);
}

void show_status(int view, const char* message) {
  uint8_t page = static_cast<uint8_t>(view);
  console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  // On a page of 80 columns with the status starting at 8, 72 characters fit; a longer message is
  // cut there.
  size_t room = static_cast<size_t>(console::columns() - STATUS_COLUMN);
  std::string text = message;
  if (text.size() > room) text.resize(room);
  console::write_string(page, text.c_str(), STATUS_ROW, STATUS_COLUMN);
  // Seen at once: the work a message announces (a listing being written)
  // may keep the keyboard, which shows the page otherwise, from looking.
  console::show_visible_page();
}

}  // namespace viewer
