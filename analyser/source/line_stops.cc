// Line stops: the bytes of a word compared all at once. A byte of `x ^
// pattern` is zero where `x` holds the pattern's byte; (v - 0x01..) & ~v &
// 0x80.. marks the lowest such byte exactly (higher marks may be false, so
// only the lowest is read).
#include "source/line_stops.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyser {

namespace {

constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t HIGHS = 0x8080808080808080ull;

inline uint64_t zero_bytes(uint64_t v) { return (v - ONES) & ~v & HIGHS; }

inline bool is_stop(unsigned char c) { return c == '\n' || c == '\r' || c == '\0'; }

}  // namespace

size_t find_line_stop_words(const unsigned char* text, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t v;
    std::memcpy(&v, text + i, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);  // the first byte lowest
#endif
    uint64_t marks = zero_bytes(v ^ (ONES * '\n')) | zero_bytes(v ^ (ONES * '\r')) | zero_bytes(v);
    // The lowest mark of each search is exact, so the lowest of all is.
    if (marks != 0) return i + static_cast<size_t>(__builtin_ctzll(marks) / 8);
  }
  for (; i < length; ++i)
    if (is_stop(text[i])) return i;
  return length;
}

size_t find_line_stop(const unsigned char* text, size_t length) {
#if defined(__SSE2__)
  size_t i = 0;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                               _mm_cmpeq_epi8(v, nul));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < length; ++i)
    if (is_stop(text[i])) return i;
  return length;
#else
  return find_line_stop_words(text, length);
#endif
}

}  // namespace analyser
