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
// but never past the input buffer. Both gears apply the same rules with the
// longest match at every position, and a test holds them to a plain reading.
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
inline int peek(TextInput& in, size_t offset) {
  if (in.pos + offset >= in.end && !have_bytes(in, offset + 1)) return -1;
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
    if (nl != nullptr)
      return static_cast<long>(i + static_cast<size_t>(
                                       static_cast<const unsigned char*>(nl) - from));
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
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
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
    if (peek(in, offset + k) != static_cast<unsigned char>(word[k]))
      return false;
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

// One bit per byte of a 64-byte block, byte 0 in bit 0.
struct BlockBits {
  uint64_t newline, dquote, squote, backslash, slash, star, hash, blank;
};

// Bits of the offsets from `i` on (none when i is 64 or more).
inline uint64_t from(size_t i) { return i >= BLOCK ? 0 : ~uint64_t{0} << i; }
// Bits of the offsets below `i` (i below 64).
inline uint64_t below(size_t i) { return (uint64_t{1} << i) - 1; }

inline void add(uint16_t& counter, uint64_t bits) {
  counter = static_cast<uint16_t>(counter + __builtin_popcountll(bits));
}

#if defined(SRCLINES_X86)
inline uint64_t equal16(__m128i v, char c) {
  return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// The block's bits, sixteen bytes at a time (every x86-64 has SSE2).
inline BlockBits classify_sse2(const unsigned char* p) {
  BlockBits b{};
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    int shift = 16 * k;
    b.newline |= equal16(v, '\n') << shift;
    b.dquote |= equal16(v, '"') << shift;
    b.squote |= equal16(v, '\'') << shift;
    b.backslash |= equal16(v, '\\') << shift;
    b.slash |= equal16(v, '/') << shift;
    b.star |= equal16(v, '*') << shift;
    b.hash |= equal16(v, '#') << shift;
    b.blank |= (equal16(v, ' ') | equal16(v, '\t')) << shift;
  }
  return b;
}

// The bits of the 64 bytes in `lo` and `hi` that equal `c`.
__attribute__((target("avx2"), always_inline)) inline uint64_t equal64(
    __m256i lo, __m256i hi, char c) {
  __m256i cc = _mm256_set1_epi8(c);
  uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, cc)));
  uint64_t high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, cc)));
  return low | high << 32;
}

// The block's bits, thirty-two bytes at a time.
__attribute__((target("avx2"))) inline BlockBits classify_avx2(
    const unsigned char* p) {
  __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  BlockBits b;
  b.newline = equal64(lo, hi, '\n');
  b.dquote = equal64(lo, hi, '"');
  b.squote = equal64(lo, hi, '\'');
  b.backslash = equal64(lo, hi, '\\');
  b.slash = equal64(lo, hi, '/');
  b.star = equal64(lo, hi, '*');
  b.hash = equal64(lo, hi, '#');
  b.blank = equal64(lo, hi, ' ') | equal64(lo, hi, '\t');
  return b;
}
#endif

#if !defined(SRCLINES_X86) || !defined(__SSE2__)
// The block's bits, one byte at a time, for processors without the above.
inline BlockBits classify_bytes(const unsigned char* p) {
  BlockBits b{};
  for (size_t k = 0; k < BLOCK; ++k) {
    uint64_t bit = uint64_t{1} << k;
    switch (p[k]) {
      case '\n': b.newline |= bit; break;
      case '"': b.dquote |= bit; break;
      case '\'': b.squote |= bit; break;
      case '\\': b.backslash |= bit; break;
      case '/': b.slash |= bit; break;
      case '*': b.star |= bit; break;
      case '#': b.hash |= bit; break;
      case ' ':
      case '\t': b.blank |= bit; break;
      default: break;
    }
  }
  return b;
}
#endif

// Scans whole blocks from the input's position while a block and its
// lookahead are held, then leaves; also leaves after handing one match to
// the slow gear (which may have moved the held bytes). Never fails.
template <BlockBits (*CLASSIFY)(const unsigned char*)>
__attribute__((always_inline)) inline void scan_blocks(Scan& s) {
  TextInput& in = s.in;
  Counters& n = s.n;
  ScanMode mode = s.st.state;
  const unsigned char* const buffer = in.buffer;
  size_t base = in.pos;
  bool line_start = s.line_start, head = s.head;
  while (in.end - base >= BLOCK_NEED) {
    const unsigned char* p = buffer + base;
    const BlockBits b = CLASSIFY(p);
    const uint64_t slash_next = (b.slash >> 1) | uint64_t{p[BLOCK] == '/'} << 63;
    const uint64_t star_next = (b.star >> 1) | uint64_t{p[BLOCK] == '*'} << 63;
    const uint64_t opens = b.slash & star_next;          // "/*"
    const uint64_t line_comments = b.slash & slash_next; // "//"
    const uint64_t closes = b.star & slash_next;         // "*/"
    const uint64_t starts = b.newline << 1 | uint64_t{line_start};
    // Each line's leading blanks, from a start (or the block's first byte
    // when the last block ended in them): adding the run's first bit to the
    // blanks carries past the run to the line's first non-blank byte.
    const uint64_t heads = b.newline << 1 | uint64_t{head};
    uint64_t carried;
    const bool blanks_go_on =
        __builtin_add_overflow(b.blank, heads & b.blank, &carried);
    const uint64_t first = (carried | heads) & ~b.blank;
    const uint64_t directives = b.hash & first;
    const uint64_t normal_events =
        b.dquote | b.squote | opens | line_comments | closes | directives;
    const uint64_t skipped_events = b.dquote | b.squote | directives;
    size_t i = 0;  // the block's next byte to scan
    size_t slow = BLOCK;  // a match for the slow gear, when below 64
    for (;;) {
      const uint64_t live = from(i);
      if (mode == IN_COMMENT) {
        uint64_t m = closes & live;
        if (m == 0) {
          add(n.comment_lines, b.newline & live);
          break;
        }
        size_t e = static_cast<size_t>(__builtin_ctzll(m));
        add(n.comment_lines, b.newline & live & below(e));
        mode = NORMAL;
        i = e + 2;
        continue;
      }
      if (mode == SKIPPING) {
        uint64_t m = skipped_events & live;
        if (m == 0) {
          add(n.skipped_lines, b.newline & live);
          break;
        }
        slow = static_cast<size_t>(__builtin_ctzll(m));
        add(n.skipped_lines, b.newline & live & below(slow));
        break;
      }
      uint64_t m = normal_events & live;
      if (m == 0) {
        add(n.normal_lines, b.newline & live);
        break;
      }
      size_t e = static_cast<size_t>(__builtin_ctzll(m));
      add(n.normal_lines, b.newline & live & below(e));
      const uint64_t bit = uint64_t{1} << e;
      const unsigned char c = p[e];
      if (c == '/') {
        if (opens & bit) {
          ++n.comment_count;
          mode = IN_COMMENT;
          i = e + 2;
          continue;
        }
        // "//" and the rest of the line, up to its newline.
        size_t end;
        if (uint64_t nl = b.newline & from(e + 2)) {
          end = static_cast<size_t>(__builtin_ctzll(nl));
        } else {
          const void* nl_at = std::memchr(p + BLOCK, '\n', in.end - base - BLOCK);
          if (nl_at == nullptr) {
            slow = e;
            break;
          }
          end = static_cast<size_t>(static_cast<const unsigned char*>(nl_at) - p);
        }
        ++n.comment_count;
        if (starts & bit) {
          ++n.comment_lines;
          ++n.head_line_comments;
        }
        i = end;
        continue;
      }
      if (c == '*') {  // "*/" outside a comment
        ++s.unmatched_closes;
        i = e + 2;
        continue;
      }
      if (c == '"') {
        // The next unescaped double quote within the block closes it.
        size_t j = e + 1;
        for (;;) {
          uint64_t q = (b.dquote | b.backslash) & from(j);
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
        if (a == '\\') {
          slow = e;
          break;
        }
        i = a != '\'' && a != '\n' && p[e + 2] == '\'' ? e + 3 : e + 1;
        continue;
      }
      // "#" first on its line: a directive; "#if" may begin a skipped region.
      size_t j = e + 1;
      while (j < BLOCK_NEED - 2 && is_blank(p[j])) ++j;
      if (j >= BLOCK_NEED - 2 || (p[j] == 'i' && p[j + 1] == 'f')) {
        slow = e;
        break;
      }
      ++n.directive_count;
      i = e + 1;
    }
    if (slow < BLOCK) {
      in.pos = base + slow;
      s.line_start = (starts >> slow) & 1;
      s.head = (first >> slow) & 1;
      s.st.state = mode;
      step(s);
      return;
    }
    if (i <= BLOCK) {
      base += BLOCK;
      line_start = b.newline >> 63;
      head = line_start || blanks_go_on;
    } else {
      base += i;
      line_start = buffer[base - 1] == '\n';
      head = line_start;
    }
  }
  in.pos = base;
  s.line_start = line_start;
  s.head = head;
  s.st.state = mode;
}

void scan_blocks_portable(Scan& s) {
#if defined(SRCLINES_X86) && defined(__SSE2__)
  scan_blocks<classify_sse2>(s);
#else
  scan_blocks<classify_bytes>(s);
#endif
}

#if defined(SRCLINES_X86)
__attribute__((target("avx2,popcnt,bmi"))) void scan_blocks_avx2(Scan& s) {
  scan_blocks<classify_avx2>(s);
}
#endif

using BlockScanner = void (*)(Scan&);

BlockScanner widest_scanner() {
#if defined(SRCLINES_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi"))
    return scan_blocks_avx2;
#endif
  return scan_blocks_portable;
}

BlockScanner block_scanner = widest_scanner();

// Counts the text that `input` was started on to its end.
ScanOutcome count_input(TextInput& input, ScannerState& state,
                        Counters& counters) {
  Scan s{input, state, counters};
  while (!input.overflowed) {
    if (input.end - input.pos < BLOCK_NEED && !have_bytes(input, BLOCK_NEED)) {
      // The last bytes of the text, one rule at a time.
      if (input.overflowed || input.pos == input.end) break;
      step(s);
      continue;
    }
    block_scanner(s);
  }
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

bool use_wide_scanning(bool wide) {
  if (!wide) {
    block_scanner = scan_blocks_portable;
    return true;
  }
  block_scanner = widest_scanner();
  return block_scanner != scan_blocks_portable;
}

ScanOutcome count_bytes(const unsigned char* data, size_t size,
                        ScannerState& state, Counters& counters) {
  start_input(input, data, size);
  return count_input(input, state, counters);
}

ScanOutcome count_file(int fd, ScannerState& state, Counters& counters) {
  start_input(input, fd);
  return count_input(input, state, counters);
}

}  // namespace srclines
