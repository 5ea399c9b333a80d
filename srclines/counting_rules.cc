// The rules of the three states, applied with the longest match at the
// current position (ties to the rule listed first).
#include "counting_rules.h"

#include <array>
#include <cstring>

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

// The byte `offset` places after the match start, or -1 past the text (or
// where the text could not be read further), which the input notes.
inline int peek(TextInput& in, size_t offset) {
  if (in.pos + offset >= in.end && !have_bytes(in, offset + 1)) {
    in.looked_past_end = true;
    return -1;
  }
  return in.buffer[in.pos + offset];
}

// Length of the rest of the line from `offset` up to (not including) the
// newline, or -1 when no newline follows.
long rest_of_line(TextInput& in, size_t offset) {
  if (in.no_more_newlines) return -1;
  for (size_t i = offset;;) {
    if (peek(in, i) < 0) {
      in.no_more_newlines = true;
      return -1;
    }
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

}  // namespace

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

}  // namespace srclines
