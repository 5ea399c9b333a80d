// The ways of testing 64 bytes at once for the fast gear: each loads a
// block and gives, for a set of characters, the bits of the bytes that
// equal one of them.
#pragma once
#include <cstddef>
#include <cstdint>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SRCLINES_X86 1
#endif

#include "block_scan.h"

namespace srclines {

#if defined(SRCLINES_X86)
struct Avx2 {
  struct Block {
    __m256i lo, hi;
  };
  __attribute__((target("avx2"))) static Block load(const unsigned char* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
  }
  __attribute__((target("avx2"))) static __m256i is(__m256i v, char c) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
  }
  __attribute__((target("avx2"))) static uint64_t bits(__m256i lo, __m256i hi) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hi))} << 32;
  }
  __attribute__((target("avx2"))) static uint64_t equal(const Block& b, char c) {
    return bits(is(b.lo, c), is(b.hi, c));
  }
  __attribute__((target("avx2"))) static uint64_t equal(const Block& b, char c, char d) {
    return bits(_mm256_or_si256(is(b.lo, c), is(b.lo, d)),
                _mm256_or_si256(is(b.hi, c), is(b.hi, d)));
  }
  __attribute__((target("avx2"))) static __m256i five(__m256i v) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(is(v, '"'), is(v, '\'')),
                                           _mm256_or_si256(is(v, '/'), is(v, '*'))),
                           is(v, '#'));
  }
  // The bytes that may begin a match other than a newline.
  __attribute__((target("avx2"))) static uint64_t markers(const Block& b) {
    return bits(five(b.lo), five(b.hi));
  }
};

#define SRCLINES_AVX512 "avx512f,avx512bw,avx2,popcnt,bmi"
// A whole block in one register: each test gives its bits at once.
struct Avx512 {
  struct Block {
    __m512i v;
  };
  __attribute__((target(SRCLINES_AVX512))) static Block load(const unsigned char* p) {
    return {_mm512_loadu_si512(p)};
  }
  __attribute__((target(SRCLINES_AVX512))) static uint64_t equal(const Block& b, char c) {
    return _mm512_cmpeq_epi8_mask(b.v, _mm512_set1_epi8(c));
  }
  __attribute__((target(SRCLINES_AVX512))) static uint64_t equal(const Block& b, char c, char d) {
    return equal(b, c) | equal(b, d);
  }
  __attribute__((target(SRCLINES_AVX512))) static uint64_t markers(const Block& b) {
    return equal(b, '"', '\'') | equal(b, '/', '*') | equal(b, '#');
  }
};
#endif

#if defined(__SSE2__)
struct Sse2 {
  struct Block {
    __m128i v[4];
  };
  static Block load(const unsigned char* p) {
    Block b;
    for (int k = 0; k < 4; ++k)
      b.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    return b;
  }
  static __m128i is(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
  template <typename F>
  static uint64_t bits(const Block& b, F f) {
    uint64_t r = 0;
    for (int k = 0; k < 4; ++k)
      r |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(f(b.v[k])))} << (16 * k);
    return r;
  }
  static uint64_t equal(const Block& b, char c) {
    return bits(b, [c](__m128i v) { return is(v, c); });
  }
  static uint64_t equal(const Block& b, char c, char d) {
    return bits(b, [c, d](__m128i v) { return _mm_or_si128(is(v, c), is(v, d)); });
  }
  static uint64_t markers(const Block& b) {
    return bits(b, [](__m128i v) {
      return _mm_or_si128(
          _mm_or_si128(_mm_or_si128(is(v, '"'), is(v, '\'')), _mm_or_si128(is(v, '/'), is(v, '*'))),
          is(v, '#'));
    });
  }
};
#endif

// One byte at a time: what any processor can do. The portable gear where
// the processor's kind has nothing wider, and compiled everywhere, so that
// its counts are compared with the others on every build.
struct Bytes {
  struct Block {
    const unsigned char* p;
  };
  static Block load(const unsigned char* p) { return {p}; }
  static uint64_t equal(const Block& b, char c, char d = '\0') {
    uint64_t r = 0;
    for (size_t k = 0; k < BLOCK; ++k)
      if (b.p[k] == static_cast<unsigned char>(c) ||
          (d != '\0' && b.p[k] == static_cast<unsigned char>(d)))
        r |= uint64_t{1} << k;
    return r;
  }
  static uint64_t markers(const Block& b) {
    return equal(b, '"', '\'') | equal(b, '/', '*') | equal(b, '#');
  }
};

}  // namespace srclines
