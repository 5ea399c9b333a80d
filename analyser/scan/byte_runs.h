// The scanner's fast gear: whole runs of bytes that the rules would take one
// at a time with nothing but the bytes changing (a comment's body, the plain
// bytes of a literal, the letters of a name), found and taken in one step,
// with SSE2 where the processor has it (every x86-64) and eight bytes to a
// word elsewhere. The byte-at-a-time gear stays the reference: both make
// the same entries and the same line buffer, byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyser {

// How the scanner walks a line: BYTES, one byte and one rule at a time (the
// reference); RUNS, whole runs of bytes at once where the rules allow.
enum class ScanGear : uint8_t { BYTES, RUNS };

// The gear of every scan from now on (a process-wide setting, read as each
// file's scan starts). The first gear is RUNS, or BYTES when the
// environment's VELMOR_SCAN_GEAR is "bytes".
void use_scan_gear(ScanGear gear);
ScanGear scan_gear();

namespace scanning {

// Inside a block comment at `from` of a NUL-terminated line of `length`
// bytes: blanks the comment's bytes up to and including its "*/" and
// returns the index after it, or blanks the rest of the line and returns
// -1 when the comment goes on past the line's end.
int32_t blank_comment_body(char* line, int32_t from, int32_t length);

// Inside a literal at `from`: blanks the run of bytes that no rule takes
// (letters, digits, blanks, bytes of no rule; "e", "E", "o", "O" and "#"
// stay as they are) and returns the index of the first byte after the run
// (a NUL at the line's end stops it).
int32_t take_literal_run(char* line, int32_t from);

// Inside a block comment at `from` of a chunk of `length` bytes: the index
// of its first line end ("\n" or "\r") or of the "*" of its first "*/",
// whichever comes first; `length` when neither does.
int32_t comment_line_stop(const unsigned char* chunk, int32_t from, int32_t length);

// The index of the first byte at or after `from` that is no letter, digit
// or underscore. The line's NUL stops it; with SSE2 the 15 bytes after that
// NUL are read too, so the line's buffer must hold them (the source
// reader's lines do).
inline int32_t name_run_end(const char* line, int32_t from) {
  int32_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes a step: a letter is one whose small form lies in a..z
  // (bytes from 0x80 up are negative and lie in no range).
  const __m128i small = _mm_set1_epi8(0x20);
  const __m128i before_a = _mm_set1_epi8('a' - 1);
  const __m128i after_z = _mm_set1_epi8('z' + 1);
  const __m128i before_0 = _mm_set1_epi8('0' - 1);
  const __m128i after_9 = _mm_set1_epi8('9' + 1);
  const __m128i underscore = _mm_set1_epi8('_');
  for (;; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
    __m128i lower = _mm_or_si128(v, small);
    __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, before_a), _mm_cmpgt_epi8(after_z, lower));
    __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, before_0), _mm_cmpgt_epi8(after_9, v));
    __m128i name = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(v, underscore));
    unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
    if (others != 0) return i + __builtin_ctz(others);
  }
#else
  for (;; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return i;
  }
#endif
}

}  // namespace scanning

}  // namespace analyser
