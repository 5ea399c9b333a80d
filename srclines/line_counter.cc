// Most bytes are ordinary: the loop below looks each one up in a class
// table and only stops for the few that can begin a rule (newline, quotes,
// "/", "*", and "#" or a blank at the start of a line). A rule that needs
// more than the current byte asks the input for the bytes it looks at, so a
// match may run across reads but never past the input buffer.
#include "line_counter.h"

#include "text_input.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Within a line, blanks and "#" begin no rule either.
constexpr std::array<uint8_t, 256> make_mid_line_classes() {
  std::array<uint8_t, 256> t = make_classes();
  t[' '] = t['\t'] = t['#'] = K_PLAIN;
  return t;
}

constexpr std::array<uint8_t, 256> MID_LINE_CLASS = make_mid_line_classes();

// The first byte from p that may begin a rule in the middle of a line:
// newline, either quote, "/" or "*".
inline const unsigned char* skip_plain(const unsigned char* p,
                                       const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n'), dq = _mm_set1_epi8('"'),
                sq = _mm_set1_epi8('\''), sl = _mm_set1_epi8('/'),
                st = _mm_set1_epi8('*');
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, nl), _mm_cmpeq_epi8(v, dq)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sq), _mm_cmpeq_epi8(v, sl)),
                     _mm_cmpeq_epi8(v, st)));
    int mask = _mm_movemask_epi8(m);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && MID_LINE_CLASS[*p] == K_PLAIN) ++p;
  return p;
}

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
  bool line_start = true;
};

// Consumes `length` bytes of a match; the next position is at the start of
// a line when the match ended with a newline.
inline void consume(Scan& s, size_t length) {
  s.line_start = s.in.buffer[s.in.pos + length - 1] == '\n';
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
      if (!s.line_start) break;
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

// Counts the text that `input` was started on to its end.
ScanOutcome count_input(TextInput& input, ScannerState& state,
                        Counters& counters) {
  Scan s{input, state, counters};
  while (!input.overflowed) {
    if (input.pos == input.end) {
      input.pos = input.end = 0;
      if (!have_bytes(input, 1)) break;
    }
    // Fast path: plain bytes change nothing but the start of a line.
    const unsigned char* p = input.buffer + input.pos;
    const unsigned char* end = input.buffer + input.end;
    if (s.line_start && CLASS[*p] == K_BLANK) {
      // Indentation begins a rule only when a "#" follows it.
      const unsigned char* q = p;
      while (q < end && (*q == ' ' || *q == '\t')) ++q;
      if (q < end && *q != '#') p = q;
    }
    if (!s.line_start || CLASS[*p] == K_PLAIN || p != input.buffer + input.pos) {
      if (s.line_start && p == input.buffer + input.pos) ++p;
      for (;;) {
        p = skip_plain(p, end);
        // A newline followed by a byte that begins nothing at the start
        // of a line is counted here.
        if (p + 1 < end && *p == '\n' && CLASS[p[1]] == K_PLAIN) {
          count_newline(s);
          p += 2;
          continue;
        }
        break;
      }
      if (p != input.buffer + input.pos) {
        s.line_start = false;
        input.pos = static_cast<size_t>(p - input.buffer);
        continue;
      }
    }
    step(s);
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

ScanOutcome count_bytes(const unsigned char* data, size_t size,
                        ScannerState& state, Counters& counters) {
  start_input(input, data, size);
  return count_input(input, state, counters);
}

ScanOutcome count_file(std::FILE* file, ScannerState& state,
                       Counters& counters) {
  start_input(input, file);
  return count_input(input, state, counters);
}

}  // namespace srclines
