// Line stops: the bytes of a word compared all at once. A byte of `x ^
// pattern` is zero where `x` holds the pattern's byte; ((v & 0x7f..) +
// 0x7f..) | v has its high bit clear exactly where v's byte is zero.
#include "source/line_stops.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyser {

namespace {

constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t LOWS = 0x7f7f7f7f7f7f7f7full;

// The high bit of each zero byte of `v` (exact for every byte).
inline uint64_t zero_bytes(uint64_t v) { return ~(((v & LOWS) + LOWS) | v | LOWS); }

}  // namespace

void mark_line_stops_words(const unsigned char* text, size_t blocks, uint64_t* marks) {
  for (size_t b = 0; b < blocks; ++b) {
    uint64_t block_marks = 0;
    for (size_t w = 0; w < 8; ++w) {
      uint64_t v;
      std::memcpy(&v, text + 64 * b + 8 * w, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      v = __builtin_bswap64(v);  // the first byte lowest
#endif
      uint64_t highs = zero_bytes(v ^ (ONES * '\n')) | zero_bytes(v ^ (ONES * '\r')) |
                       zero_bytes(v);
      // One bit per byte: the high bits gathered into the word's byte.
      uint64_t bits = ((highs >> 7) * 0x0102040810204080ull) >> 56;
      block_marks |= bits << (8 * w);
    }
    marks[b] = block_marks;
  }
}

void mark_line_stops(const unsigned char* text, size_t blocks, uint64_t* marks) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  for (size_t b = 0; b < blocks; ++b) {
    uint64_t block_marks = 0;
    for (size_t q = 0; q < 4; ++q) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 64 * b + 16 * q));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                 _mm_cmpeq_epi8(v, nul));
      block_marks |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
                     << (16 * q);
    }
    marks[b] = block_marks;
  }
#else
  mark_line_stops_words(text, blocks, marks);
#endif
}

}  // namespace analyser
