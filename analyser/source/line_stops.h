// Where source lines stop (a line end, or a NUL byte the scanner reads as a
// blank): every stop of a block of text marked in one pass, sixteen bytes
// at a time with SSE2 where the processor has it (every x86-64), eight
// bytes to a word elsewhere, so that each line's end is then one look at
// a word of marks.
#pragma once
#include <cstddef>
#include <cstdint>

namespace analyser {

// Marks each "\n", "\r" and NUL byte of the `blocks` blocks of 64 bytes at
// `text`: bit i of marks[b] is byte 64 * b + i.
void mark_line_stops(const unsigned char* text, size_t blocks, uint64_t* marks);

// The same eight bytes to a word, whatever the processor: the marking
// above where SSE2 is missing, and the one its tests hold it to.
void mark_line_stops_words(const unsigned char* text, size_t blocks, uint64_t* marks);

// The first marked byte at or after `from`; a later one must be marked.
inline size_t next_line_stop(const uint64_t* marks, size_t from) {
  size_t word = from / 64;
  uint64_t bits = marks[word] >> (from % 64);
  if (bits != 0) return from + static_cast<size_t>(__builtin_ctzll(bits));
  do ++word;
  while (marks[word] == 0);
  return word * 64 + static_cast<size_t>(__builtin_ctzll(marks[word]));
}

}  // namespace analyser
