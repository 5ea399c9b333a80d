// UTF-8 as a terminal shows it: where a valid sequence starts, which
// character it encodes, and how many columns that character takes. Used
// wherever bytes from sources or names reach the screen.
#pragma once
#include <cstddef>

namespace text {

// A character decoded from UTF-8: its code point and length in bytes.
struct Utf8Char {
  char32_t code = 0;
  int length = 0;  // 0: no valid sequence of two or more bytes starts here
};

// The valid sequence of two to four bytes at the start of `bytes` (of
// `available` bytes): shortest form, no surrogate, at most U+10FFFF.
// Plain ASCII and every invalid start give length 0. Cannot fail.
Utf8Char utf8_at(const unsigned char* bytes, size_t available);

// The columns a character takes on a terminal: 2 for the wide and
// full-width ones of East Asian scripts and the emoji blocks, 0 for those
// that take no column of their own (combining marks, joiners, C1 controls
// and other format characters), 1 for the rest. Cannot fail.
int char_columns(char32_t code);

}  // namespace text
