// The fast gear's runs: a comment's body found with memchr (which the C
// library does with the widest vector instructions the processor has) and
// blanked with memset; a literal's plain bytes read through one table; a
// block comment's lines searched sixteen bytes a step (a name's letters are
// found inline, in byte_runs.h).
#include "scan/byte_runs.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/char_classes.h"

namespace analyser {

namespace {

ScanGear first_gear() {
  const char* text = std::getenv("VELMOR_SCAN_GEAR");
  return text != nullptr && std::strcmp(text, "bytes") == 0 ? ScanGear::BYTES : ScanGear::RUNS;
}

std::atomic<ScanGear>& gear_setting() {
  static std::atomic<ScanGear> gear{first_gear()};
  return gear;
}

// What a byte is to a literal's run, from the character loop's classes:
// one that stops it (a rule of its own, or the line's NUL), or a plain
// byte, blanked or kept as it is.
enum RunClass : uint8_t {
  RUN_STOP = 0,
  RUN_BLANKED = 1,
  RUN_KEPT = 2,
};

constexpr std::array<uint8_t, 256> make_run_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 1; c < 256; ++c) {
    uint8_t k = scanning::CLASS[c];
    if (scanning::plain_inside(k)) t[c] = scanning::kept_inside(k) ? RUN_KEPT : RUN_BLANKED;
  }
  return t;
}

constexpr std::array<uint8_t, 256> RUN_CLASS = make_run_classes();

inline uint8_t run_class(char c) { return RUN_CLASS[static_cast<uint8_t>(c)]; }

}  // namespace

void use_scan_gear(ScanGear gear) { gear_setting().store(gear, std::memory_order_relaxed); }

ScanGear scan_gear() { return gear_setting().load(std::memory_order_relaxed); }

namespace scanning {

int32_t blank_comment_body(char* line, int32_t from, int32_t length) {
  int32_t at = from;
  for (;;) {
    const void* star = std::memchr(line + at, '*', static_cast<size_t>(length - at));
    if (star == nullptr) {
      std::memset(line + from, ' ', static_cast<size_t>(length - from));
      return -1;
    }
    at = static_cast<int32_t>(static_cast<const char*>(star) - line);
    if (line[at + 1] == '/') {
      std::memset(line + from, ' ', static_cast<size_t>(at + 2 - from));
      return at + 2;
    }
    ++at;
  }
}

int32_t comment_line_stop(const unsigned char* chunk, int32_t from, int32_t length) {
  int32_t i = from;
#if defined(__SSE2__)
  const __m128i star = _mm_set1_epi8('*');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= length; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                               _mm_cmpeq_epi8(v, star));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0;
         mask &= mask - 1) {
      int32_t at = i + __builtin_ctz(mask);
      if (chunk[at] != '*' || (at + 1 < length && chunk[at + 1] == '/')) return at;
    }
  }
#endif
  for (; i < length; ++i) {
    unsigned char c = chunk[i];
    if (c == '\n' || c == '\r' || (c == '*' && i + 1 < length && chunk[i + 1] == '/')) return i;
  }
  return length;
}

int32_t take_literal_run(char* line, int32_t from) {
  int32_t i = from;
  for (;;) {
    uint8_t k = run_class(line[i]);
    if (k == RUN_STOP) return i;
    if (k & RUN_BLANKED) line[i] = ' ';
    ++i;
  }
}

}  // namespace scanning

}  // namespace analyser
