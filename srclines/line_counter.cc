// The counter works in two gears. The fast one takes 64 bytes at a time
// and turns them into bit masks, one bit per byte, of the characters that
// rules begin with (newline, quotes, backslash, "/", "*", "#", blanks); from
// these it finds the two-character markers and the first non-blank byte of
// each line, counts the newlines between matches by popcount, and walks the
// matches from lowest bit to highest without looking at the bytes between.
// Comments, line comments, plain strings and character constants, and
// directives other than "#if", are settled within the block. Anything less
// common (an escape in a character constant, a string or line comment that
// runs past what is held, "#if", every rule of a skipped region, the last
// bytes of the text) goes to the slow gear: one rule at a time, each asking
// the input for the bytes it looks at, so that a match may run across reads
// but never more than LONGEST_MATCH bytes ahead of its start. Both gears
// apply the same rules with the longest match at every position, and a test
// holds them to a plain reading.
#include "line_counter.h"

#include <array>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SRCLINES_X86 1
#endif

#include "text_input.h"

namespace srclines {

namespace {

enum Class : uint8_t {
  K_PLAIN,
  K_NEWLINE,
  K_DQUOTE,
  K_SQUOTE,
  K_SLASH,
  K_STAR,
  K_HASH,
  K_BLANK,
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  t['\n'] = K_NEWLINE;
  t['"'] = K_DQUOTE;
  t['\''] = K_SQUOTE;
  t['/'] = K_SLASH;
  t['*'] = K_STAR;
  t['#'] = K_HASH;
  t[' '] = K_BLANK;
  t['\t'] = K_BLANK;
  return t;
}

constexpr std::array<uint8_t, 256> CLASS = make_classes();

// The byte `offset` places after the match start, or -1 past the text.
// Looking LONGEST_MATCH bytes or more ahead is the overflow.
inline int peek(TextInput& in, size_t offset) {
  if ((in.pos + offset >= in.end || offset >= LONGEST_MATCH) && !have_bytes(in, offset + 1))
    return -1;
  return in.buffer[in.pos + offset];
}

inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Length of the rest of the line from `offset` up to (not including) the
// newline, or -1 when no newline follows.
long rest_of_line(TextInput& in, size_t offset) {
  for (size_t i = offset;;) {
    if (peek(in, i) < 0) return -1;
    const unsigned char* from = in.buffer + in.pos + i;
    const void* nl = std::memchr(from, '\n', in.end - in.pos - i);
    if (nl != nullptr) {
      size_t at = i + static_cast<size_t>(static_cast<const unsigned char*>(nl) - from);
      return peek(in, at) < 0 ? -1 : static_cast<long>(at);
    }
    i = in.end - in.pos;
  }
}

// Length of a string starting at the current double quote, or 0 when the
// quote starts none.
size_t string_length(TextInput& in) {
  long last_escaped = -1;
  for (size_t i = 1;;) {
    int c = peek(in, i);
    if (c < 0) break;
    if (c != '\\' && c != '"') {
      // Skip to the next backslash or quote within what is held.
      const unsigned char* p = in.buffer + in.pos + i;
      const unsigned char* end = in.buffer + in.end;
      while (p < end && *p != '\\' && *p != '"') ++p;
      i = static_cast<size_t>(p - (in.buffer + in.pos));
      continue;
    }
    if (c == '\\') {
      int next = peek(in, i + 1);
      if (next < 0) break;
      if (next == '"') last_escaped = static_cast<long>(i + 1);
      i += 2;
    } else if (c == '"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return last_escaped < 0 ? 0 : static_cast<size_t>(last_escaped + 1);
}

inline bool is_octal(int c) { return c >= '0' && c <= '7'; }

inline bool is_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of a character constant at the current single quote, or 0: one
// character other than a backslash, a single quote or a newline, or a
// backslash and an escape sequence (one character other than a newline,
// up to three octal digits, or "x" and hex digits), then a single quote.
size_t char_constant_length(TextInput& in) {
  int a = peek(in, 1);
  if (a < 0 || a == '\'' || a == '\n') return 0;
  if (a != '\\') return peek(in, 2) == '\'' ? 3 : 0;
  int b = peek(in, 2);
  if (b < 0 || b == '\n') return 0;
  size_t i = 3;
  if (is_octal(b)) {
    while (i < 5 && is_octal(peek(in, i))) ++i;
  } else if (b == 'x') {
    while (is_hex(peek(in, i))) ++i;
  }
  return peek(in, i) == '\'' ? i + 1 : 0;
}

// Matches blanks, "#", blanks from the current position; returns the
// offset after them, or 0 when there is no "#".
size_t directive_head(TextInput& in) {
  size_t i = 0;
  while (is_blank(peek(in, i))) ++i;
  if (peek(in, i) != '#') return 0;
  ++i;
  while (is_blank(peek(in, i))) ++i;
  return i;
}

bool word_at(TextInput& in, size_t offset, const char* word) {
  for (size_t k = 0; word[k]; ++k)
    if (peek(in, offset + k) != static_cast<unsigned char>(word[k])) return false;
  return true;
}

struct Scan {
  TextInput& in;
  ScannerState& st;
  Counters& n;
  uint64_t unmatched_closes = 0;
  bool line_start = true;  // the previous byte is a newline, or none
  bool head = true;        // every byte since the line's start is a blank
};

// Consumes `length` bytes of a match; the next position is at the start of
// a line when the match ended with a newline, and still in the line's
// leading blanks when a single blank was passed there.
inline void consume(Scan& s, size_t length) {
  unsigned char last = s.in.buffer[s.in.pos + length - 1];
  bool in_blanks = s.head && length == 1 && is_blank(last);
  s.line_start = last == '\n';
  s.head = s.line_start || in_blanks;
  s.in.pos += length;
}

// A directive at the start of a line in normal text: "#if 0" with the rest
// of its line, which starts a skipped region, or any other "#".
size_t normal_directive(Scan& s) {
  size_t head = directive_head(s.in);
  if (head == 0) return 0;
  if (word_at(s.in, head, "if")) {
    size_t i = head + 2;
    while (is_blank(peek(s.in, i))) ++i;
    if (peek(s.in, i) == '0') {
      long end = rest_of_line(s.in, i + 1);
      if (end >= 0) {
        ++s.n.directive_count;
        ++s.st.skip_depth;
        s.st.state = SKIPPING;
        return static_cast<size_t>(end);
      }
    }
  }
  // Any other directive: the blanks and the "#", not the blanks after it.
  size_t hash = 0;
  while (is_blank(peek(s.in, hash))) ++hash;
  ++s.n.directive_count;
  return hash + 1;
}

// A directive at the start of a line in a skipped region: "#if" (deeper),
// "#endif" or "#else" (shallower), or nothing.
size_t skipped_directive(Scan& s) {
  size_t head = directive_head(s.in);
  if (head == 0) return 0;
  if (word_at(s.in, head, "if")) {
    ++s.st.skip_depth;
    return head + 2;
  }
  bool endif = word_at(s.in, head, "endif");
  if (endif || word_at(s.in, head, "else")) {
    if (endif) ++s.n.directive_count;
    --s.st.skip_depth;
    if (s.st.skip_depth == 0) s.st.state = NORMAL;
    return head + (endif ? 5 : 4);
  }
  return 0;
}

// A newline counts as a line of the current state.
inline void count_newline(Scan& s) {
  if (s.st.state == NORMAL)
    ++s.n.normal_lines;
  else if (s.st.state == IN_COMMENT)
    ++s.n.comment_lines;
  else
    ++s.n.skipped_lines;
}

// Applies the rule that wins at the current position and consumes its match.
void step(Scan& s) {
  TextInput& in = s.in;
  unsigned char c = in.buffer[in.pos];
  size_t length = 1;
  switch (CLASS[c]) {
    case K_NEWLINE:
      count_newline(s);
      break;
    case K_DQUOTE: {
      if (s.st.state == IN_COMMENT) break;  // comment text
      size_t q = string_length(in);
      if (q > 0) length = q;
      break;
    }
    case K_SQUOTE: {
      if (s.st.state == IN_COMMENT) break;
      size_t q = char_constant_length(in);
      if (q > 0) length = q;
      break;
    }
    case K_SLASH:
      if (s.st.state != NORMAL) break;
      if (peek(in, 1) == '*') {
        ++s.n.comment_count;
        s.st.state = IN_COMMENT;
        length = 2;
      } else if (peek(in, 1) == '/') {
        long end = rest_of_line(in, 2);
        if (end < 0) break;
        ++s.n.comment_count;
        if (s.line_start) {
          ++s.n.comment_lines;
          ++s.n.head_line_comments;
        }
        length = static_cast<size_t>(end);
      }
      break;
    case K_STAR:
      if (peek(in, 1) != '/') break;
      if (s.st.state == NORMAL) {
        ++s.unmatched_closes;
        length = 2;
      } else if (s.st.state == IN_COMMENT) {
        s.st.state = NORMAL;
        length = 2;
      }
      break;
    case K_HASH:
    case K_BLANK:
      // Starting from any of a line's leading blanks finds the same "#".
      if (!s.head) break;
      if (s.st.state == NORMAL) {
        size_t d = normal_directive(s);
        if (d > 0) length = d;
      } else if (s.st.state == SKIPPING) {
        size_t d = skipped_directive(s);
        if (d > 0) length = d;
      }
      break;
    default:
      break;
  }
  // The byte at pos may have moved if the input was compacted; consume()
  // reads the match's last byte from its new place.
  consume(s, length);
}

// ---- The fast gear ----

// Bytes held after a block for the rules that look past its end.
constexpr size_t LOOKAHEAD = 16;
constexpr size_t BLOCK = 64;
constexpr size_t BLOCK_NEED = BLOCK + LOOKAHEAD;
static_assert(BLOCK_NEED <= BUFFER_SLACK, "the tail's blocks fit after the text");

// Bits of the offsets from `i` on (none when i is 64 or more).
inline uint64_t from(size_t i) { return i >= BLOCK ? 0 : ~uint64_t{0} << i; }
// Bits of the offsets below `i` (i below 64).
inline uint64_t below(size_t i) { return (uint64_t{1} << i) - 1; }

inline uint64_t ones(uint64_t bits) { return static_cast<uint64_t>(__builtin_popcountll(bits)); }

// What the fast gear has counted since it last handed its counts on; kept
// in registers rather than in the counters.
struct Tally {
  uint64_t normal_lines = 0, directives = 0, comments = 0, comment_lines = 0, skipped_lines = 0,
           head_line_comments = 0, unmatched_closes = 0;
};

// Adds the tally to the counters and empties it.
inline void hand_on(Tally& t, Scan& s) {
  auto to = [](uint64_t& counter, uint64_t v) { counter += v; };
  to(s.n.normal_lines, t.normal_lines);
  to(s.n.directive_count, t.directives);
  to(s.n.comment_count, t.comments);
  to(s.n.comment_lines, t.comment_lines);
  to(s.n.skipped_lines, t.skipped_lines);
  to(s.n.head_line_comments, t.head_line_comments);
  s.unmatched_closes += t.unmatched_closes;
  t = Tally{};
}

// Length of a character constant starting at p[0] whose second byte is a
// backslash, looking no further than p[limit - 1]; 0 when it is none, and
// `limit` when the bytes held cannot tell.
inline size_t escaped_constant_length(const unsigned char* p, size_t limit) {
  unsigned char b = p[2];
  if (b == '\n') return 0;
  size_t i = 3;
  if (b >= '0' && b <= '7') {
    while (i < 5 && p[i] >= '0' && p[i] <= '7') ++i;
  } else if (b == 'x') {
    while (i < limit && is_hex(p[i])) ++i;
    if (i == limit) return limit;
  }
  return p[i] == '\'' ? i + 1 : 0;
}

// The ways of testing 64 bytes at once: each loads a block and gives, for a
// set of characters, the bits of the bytes that equal one of them.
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

// Scans whole blocks from the input's position while a block and its
// lookahead are held, then leaves; also leaves after handing one match to
// the slow gear (which may have moved the held bytes). For the `tail` of the
// text, zeros written after its end stand in for the bytes a block lacks:
// they begin no match, and no match runs into them. Never fails.
template <typename Simd>
__attribute__((always_inline)) inline void scan_blocks(Scan& s, bool tail) {
  TextInput& in = s.in;
  Tally n;
  ScanMode mode = s.st.state;
  const unsigned char* const buffer = in.buffer;
  const size_t held = in.end;
  size_t base = in.pos;
  bool line_start = s.line_start, head = s.head;
  while (tail ? base < held : held - base >= BLOCK_NEED) {
    const unsigned char* p = buffer + base;
    const typename Simd::Block v = Simd::load(p);
    const uint64_t newline = Simd::equal(v, '\n');
    if (mode == IN_COMMENT &&
        (Simd::equal(v, '*') & (Simd::equal(v, '/') >> 1 | uint64_t{p[BLOCK] == '/'} << 63)) == 0) {
      // Inside a comment only "*/" ends anything, and none starts here.
      n.comment_lines += ones(newline);
      base += BLOCK;
      line_start = newline >> 63;
      head = line_start;  // leading blanks in a comment begin no directive
      continue;
    }
    const uint64_t markers = Simd::markers(v);
    const bool blank_last = is_blank(p[BLOCK - 1]);
    if (markers == 0) {
      // Nothing but newlines begins a match here.
      uint64_t lines = ones(newline);
      if (mode == NORMAL)
        n.normal_lines += lines;
      else if (mode == IN_COMMENT)
        n.comment_lines += lines;
      else
        n.skipped_lines += lines;
      base += BLOCK;
      bool was_head = head;
      line_start = newline >> 63;
      head = line_start;
      if (blank_last && !line_start) {
        // Still in a line's leading blanks when every byte after the last
        // newline (or the whole block, from leading blanks) is a blank.
        // (No newline in bit 63 here, so the shift is below 64.)
        uint64_t blank = Simd::equal(v, ' ', '\t');
        uint64_t after = newline == 0 ? ~uint64_t{0}
                                      : ~uint64_t{0} << (64 - __builtin_clzll(newline));
        head = (newline != 0 || was_head) && (blank & after) == after;
      }
      continue;
    }
    const uint64_t slash = Simd::equal(v, '/'), star = Simd::equal(v, '*');
    const uint64_t hash = Simd::equal(v, '#');
    const uint64_t slash_next = (slash >> 1) | uint64_t{p[BLOCK] == '/'} << 63;
    const uint64_t star_next = (star >> 1) | uint64_t{p[BLOCK] == '*'} << 63;
    const uint64_t opens = slash & star_next;           // "/*"
    const uint64_t line_comments = slash & slash_next;  // "//"
    const uint64_t closes = star & slash_next;          // "*/"
    const uint64_t starts = newline << 1 | uint64_t{line_start};
    // Each line's leading blanks, from a start (or the block's first byte
    // when the last block ended in them): adding the run's first bit to the
    // blanks carries past the run to the line's first non-blank byte.
    const uint64_t heads = newline << 1 | uint64_t{head};
    uint64_t first = heads, carried = 0;
    bool blanks_go_on = false;
    if (hash != 0 || blank_last) {
      const uint64_t blank = Simd::equal(v, ' ', '\t');
      blanks_go_on = __builtin_add_overflow(blank, heads & blank, &carried);
      first = (carried | heads) & ~blank;
    }
    const uint64_t quotes = markers & ~(slash | star | hash);
    const uint64_t directives = hash & first;
    const uint64_t normal_events = quotes | opens | line_comments | closes | directives;
    const uint64_t skipped_events = quotes | directives;
    uint64_t backslash = 0;
    bool backslash_known = false;
    size_t i = 0;         // the block's next byte to scan
    size_t slow = BLOCK;  // a match for the slow gear, when below 64
    for (;;) {
      const uint64_t live = from(i);
      if (mode == IN_COMMENT) {
        uint64_t m = closes & live;
        if (m == 0) {
          n.comment_lines += ones(newline & live);
          break;
        }
        size_t e = static_cast<size_t>(__builtin_ctzll(m));
        n.comment_lines += ones(newline & live & below(e));
        mode = NORMAL;
        i = e + 2;
        continue;
      }
      if (mode == SKIPPING) {
        uint64_t m = skipped_events & live;
        if (m == 0) {
          n.skipped_lines += ones(newline & live);
          break;
        }
        slow = static_cast<size_t>(__builtin_ctzll(m));
        n.skipped_lines += ones(newline & live & below(slow));
        break;
      }
      uint64_t m = normal_events & live;
      if (m == 0) {
        n.normal_lines += ones(newline & live);
        break;
      }
      size_t e = static_cast<size_t>(__builtin_ctzll(m));
      n.normal_lines += ones(newline & live & below(e));
      const uint64_t bit = uint64_t{1} << e;
      const unsigned char c = p[e];
      if (c == '/') {
        if (opens & bit) {
          ++n.comments;
          mode = IN_COMMENT;
          i = e + 2;
          continue;
        }
        // "//" and the rest of the line, up to its newline.
        size_t end;
        if (uint64_t nl = newline & from(e + 2)) {
          end = static_cast<size_t>(__builtin_ctzll(nl));
        } else {
          // Within the longest match from the "//"; the slow gear decides
          // a longer one.
          size_t reach = held - base < e + LONGEST_MATCH ? held - base : e + LONGEST_MATCH;
          const void* nl_at = reach > BLOCK ? std::memchr(p + BLOCK, '\n', reach - BLOCK) : nullptr;
          if (nl_at == nullptr) {
            slow = e;
            break;
          }
          end = static_cast<size_t>(static_cast<const unsigned char*>(nl_at) - p);
        }
        ++n.comments;
        if (starts & bit) {
          ++n.comment_lines;
          ++n.head_line_comments;
        }
        i = end;
        continue;
      }
      if (c == '*') {  // "*/" outside a comment
        ++n.unmatched_closes;
        i = e + 2;
        continue;
      }
      if (c == '"') {
        // The next unescaped double quote within the block closes it.
        if (!backslash_known) {
          backslash = Simd::equal(v, '\\');
          backslash_known = true;
        }
        const uint64_t dquote = quotes & ~Simd::equal(v, '\'');
        size_t j = e + 1;
        for (;;) {
          uint64_t q = (dquote | backslash) & from(j);
          if (q == 0) {
            j = 0;
            break;
          }
          size_t k = static_cast<size_t>(__builtin_ctzll(q));
          if (p[k] == '"') {
            j = k + 1;
            break;
          }
          j = k + 2;  // the backslash and the byte it takes
        }
        if (j == 0) {
          slow = e;
          break;
        }
        i = j;
        continue;
      }
      if (c == '\'') {
        unsigned char a = p[e + 1];
        size_t length;
        if (a != '\\') {
          length = a != '\'' && a != '\n' && p[e + 2] == '\'' ? 3 : 0;
        } else {
          length = escaped_constant_length(p + e, BLOCK_NEED - e);
          if (length == BLOCK_NEED - e) {
            slow = e;
            break;
          }
        }
        i = e + (length > 0 ? length : 1);
        continue;
      }
      // "#" first on its line: a directive; "#if", blanks and "0" may begin
      // a skipped region.
      size_t j = e + 1;
      while (j < BLOCK_NEED - 2 && is_blank(p[j])) ++j;
      if (j < BLOCK_NEED - 2 && p[j] == 'i' && p[j + 1] == 'f') {
        j += 2;
        while (j < BLOCK_NEED && is_blank(p[j])) ++j;
        if (j == BLOCK_NEED || p[j] == '0') j = BLOCK_NEED;
      }
      if (j >= BLOCK_NEED - 2) {
        slow = e;
        break;
      }
      ++n.directives;
      i = e + 1;
    }
    if (slow < BLOCK) {
      hand_on(n, s);
      in.pos = base + slow;
      s.line_start = (starts >> slow) & 1;
      s.head = (first >> slow) & 1;
      s.st.state = mode;
      step(s);
      return;
    }
    if (i <= BLOCK) {
      base += BLOCK;
      line_start = newline >> 63;
      head = line_start || blanks_go_on;
    } else {
      base += i;
      line_start = buffer[base - 1] == '\n';
      head = line_start;
    }
  }
  hand_on(n, s);
  in.pos = base < held ? base : held;
  s.line_start = line_start;
  s.head = head;
  s.st.state = mode;
}

// The fast gear one byte at a time. Never fails.
void scan_blocks_bytes(Scan& s, bool tail) { scan_blocks<Bytes>(s, tail); }

// The fast gear with what every processor of its kind has. Never fails.
void scan_blocks_portable(Scan& s, bool tail) {
#if defined(__SSE2__)
  scan_blocks<Sse2>(s, tail);
#else
  scan_blocks<Bytes>(s, tail);
#endif
}

#if defined(SRCLINES_X86)
// The fast gear with AVX2, POPCNT and BMI. Never fails.
__attribute__((target("avx2,popcnt,bmi"))) void scan_blocks_avx2(Scan& s, bool tail) {
  scan_blocks<Avx2>(s, tail);
}

// The fast gear with AVX-512 (bytes and words), POPCNT and BMI. Never fails.
__attribute__((target(SRCLINES_AVX512))) void scan_blocks_avx512(Scan& s, bool tail) {
  scan_blocks<Avx512>(s, tail);
}
#endif

using BlockScanner = void (*)(Scan&, bool);

// The fast gear of 32 bytes, or the portable one where the processor lacks
// it. Cannot fail.
BlockScanner wide_scanner() {
#if defined(SRCLINES_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi"))
    return scan_blocks_avx2;
#endif
  return scan_blocks_portable;
}

// The fast gear that suits this processor best. Cannot fail.
BlockScanner widest_scanner() {
#if defined(SRCLINES_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi"))
    return scan_blocks_avx512;
#endif
  return wide_scanner();
}

BlockScanner block_scanner = widest_scanner();

// Counts the text that `input` was started on to its end.
ScanOutcome count_input(TextInput& input, ScannerState& state, Counters& counters) {
  Scan s{input, state, counters};
  while (!input.overflowed) {
    if (input.end - input.pos < BLOCK_NEED && !have_bytes(input, BLOCK_NEED)) {
      if (input.overflowed || input.pos == input.end) break;
      // The last bytes of the text, as blocks over zeros after it.
      std::memset(input.buffer + input.end, 0, BLOCK_NEED);
      block_scanner(s, true);
      continue;
    }
    block_scanner(s, false);
  }
  end_input(input);
  ScanOutcome outcome;
  outcome.unmatched_closes = s.unmatched_closes;
  if (input.overflowed)
    outcome.end = ScanEnd::OVERFLOW;
  else if (input.failed)
    outcome.end = ScanEnd::READ_ERROR;
  return outcome;
}

// One buffer, reused for every text.
TextInput input;

}  // namespace

bool use_block_gear(BlockGear gear) {
  switch (gear) {
    case BlockGear::BYTES:
      block_scanner = scan_blocks_bytes;
      return true;
    case BlockGear::PORTABLE:
      block_scanner = scan_blocks_portable;
      return true;
    case BlockGear::WIDE:
      block_scanner = wide_scanner();
      return block_scanner != scan_blocks_portable;
    case BlockGear::WIDEST:
      break;
  }
  block_scanner = widest_scanner();
  return block_scanner != scan_blocks_portable;
}

const char* block_gear_name() {
#if defined(SRCLINES_X86)
  if (block_scanner == scan_blocks_avx512) return "AVX-512";
  if (block_scanner == scan_blocks_avx2) return "AVX2";
#endif
#if defined(__SSE2__)
  if (block_scanner == scan_blocks_portable) return "SSE2";
#endif
  return "bytes";
}

ScanOutcome count_bytes(const unsigned char* data, size_t size, ScannerState& state,
                        Counters& counters) {
  start_input(input, data, size);
  return count_input(input, state, counters);
}

ScanOutcome count_file(int fd, ScannerState& state, Counters& counters, bool regular_file) {
  start_input(input, fd, regular_file);
  return count_input(input, state, counters);
}

}  // namespace srclines
