// Laying a source line out on a row of cells: one pass over the bytes,
// with the columns they take counted as a terminal counts them.
#include "source_text.h"

#include "utf8_sequences.h"

namespace viewer {

namespace {

// One character to show and the columns it takes.
struct Shown {
  console::Cell cell;
  int columns;
  int bytes;
};

Shown next_shown(std::string_view text, size_t at, int column, uint8_t attribute) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  unsigned char b = bytes[0];
  if (b == '\t') return {console::Cell{' ', attribute, 0}, TAB_STOP - column % TAB_STOP, 1};
  if (b >= 0x80) {
    text::Utf8Char c = text::utf8_at(bytes, text.size() - at);
    if (c.length > 0 && c.code >= 0xA0) {
      int columns = text::char_columns(c.code);
      return {console::Cell{'?', attribute, c.code}, columns, c.length};
    }
  }
  return {console::Cell{b, attribute, 0}, 1, 1};
}

// True when the text from `at` holds something besides blanks and tabs.
bool shows_more(std::string_view text, size_t at) {
  for (; at < text.size(); ++at)
    if (text[at] != ' ' && text[at] != '\t') return true;
  return false;
}

}  // namespace

void lay_out_source_text(std::string_view text, uint8_t attribute, console::Cell* row,
                         int columns) {
  const console::Cell blank{' ', attribute, 0};
  for (int c = 0; c < columns; ++c) row[c] = blank;
  int column = 0;
  for (size_t at = 0; at < text.size();) {
    Shown s = next_shown(text, at, column, attribute);
    if (column + s.columns > columns) {
      // The rest does not fit: when it holds more than blanks, the last
      // column says so, a wide character there giving way to it whole.
      if (shows_more(text, at)) {
        if (row[columns - 1].unicode == console::WIDE_TAIL) row[columns - 2] = blank;
        row[columns - 1] = console::Cell{CUT_MARK_PC, attribute, 0};
      }
      return;
    }
    if (s.columns > 0 && text[at] != '\t') {
      row[column] = s.cell;
      if (s.columns == 2) row[column + 1] = console::Cell{' ', attribute, console::WIDE_TAIL};
    }
    column += s.columns;
    at += static_cast<size_t>(s.bytes);
  }
}

}  // namespace viewer
