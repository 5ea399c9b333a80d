// A source line as the file views show it: a tab reaches the next multiple
// of 8 columns, valid UTF-8 shows as its characters (a wide one in two
// columns), every other byte as its PC character, and a line too long for
// the row ends in a cut mark.
#pragma once
#include <string_view>

#include "pages.h"

namespace viewer {

inline constexpr int TAB_STOP = 8;
// The cut mark, », in the row's last column: a PC character of its own.
inline constexpr uint8_t CUT_MARK_PC = 0xAF;

// Lays `text` out on `row` (`columns` cells, all written) in `attribute`.
// When the line takes more columns than the row has, the last cell holds
// CUT_MARK_PC and the text stops before it; a wide character is never split
// (a blank stands where its halves would part). Characters that take no
// column of their own (combining marks, joiners) are left out; the C1
// controls show as the PC characters of their bytes. The cells of
// characters beyond the PC's set hold '?' as their PC character.
void lay_out_source_text(std::string_view text, uint8_t attribute, console::Cell* row,
                         int columns = console::COLUMNS);

}  // namespace viewer
