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
// bytes of the text) goes to the slow gear (counting_rules.cc). Both gears
// apply the same rules with the longest match at every position, and a test
// holds them to a plain reading.
#include "block_scan.h"

#include <cstring>

#include "byte_masks.h"

namespace srclines {

namespace {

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

// Scans whole blocks from the input's position while a block and its
// lookahead are held, then leaves; also leaves after handing one match to
// the slow gear (which may have moved the held bytes). For the `tail` of the
// text, zeros written after its end stand in for the bytes a block lacks:
// they begin no match, and no match runs into them. Never fails.
template <typename Simd>
__attribute__((always_inline)) inline void scan_blocks_with(Scan& s, bool tail) {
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
        } else if (in.no_more_newlines) {
          i = e + 1;  // no line follows to end it: the "/" is plain text
          continue;
        } else {
          // Within the usual match from the "//"; the slow gear finds a
          // longer one.
          size_t reach = held - base < e + USUAL_MATCH ? held - base : e + USUAL_MATCH;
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
void scan_blocks_bytes(Scan& s, bool tail) { scan_blocks_with<Bytes>(s, tail); }

// The fast gear with what every processor of its kind has. Never fails.
void scan_blocks_portable(Scan& s, bool tail) {
#if defined(__SSE2__)
  scan_blocks_with<Sse2>(s, tail);
#else
  scan_blocks_with<Bytes>(s, tail);
#endif
}

#if defined(SRCLINES_X86)
// The fast gear with AVX2, POPCNT and BMI. Never fails.
__attribute__((target("avx2,popcnt,bmi"))) void scan_blocks_avx2(Scan& s, bool tail) {
  scan_blocks_with<Avx2>(s, tail);
}

// The fast gear with AVX-512 (bytes and words), POPCNT and BMI. Never fails.
__attribute__((target(SRCLINES_AVX512))) void scan_blocks_avx512(Scan& s, bool tail) {
  scan_blocks_with<Avx512>(s, tail);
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

}  // namespace

void scan_blocks(Scan& s, bool tail) { block_scanner(s, tail); }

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

}  // namespace srclines
