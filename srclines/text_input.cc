// Each block is read straight into the buffer after the bytes held. Most
// blocks need no translating at all; sixteen bytes at a time are checked
// for CR, byte 26 and bytes of 128 or more, the last turned into blanks on
// the spot. Only a block holding CR or 26 is moved together byte by byte.
#include "text_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SRCLINES_X86 1
#endif

namespace srclines {

namespace {

// Ends the text: the bytes of a long match found no memory.
bool no_memory(TextInput& in) {
  in.out_of_memory = in.failed = in.eof = true;
  in.error = ENOMEM;
  return false;
}

// The bytes the current buffer can hold, from its start.
size_t capacity(const TextInput& in) { return in.buffer == in.grown ? in.grown_size : BUFFER_SIZE; }

// Makes the held bytes the front of a buffer with room for `more` bytes
// after them: `own` when they fit there, else `grown`, made larger when it
// is too small. False when no memory can be had.
bool hold_with_room(TextInput& in, size_t more) {
  size_t held = in.end - in.pos;
  unsigned char* to = nullptr;
  if (held + more <= BUFFER_SIZE) {
    to = in.own;
  } else if (held + more <= in.grown_size) {
    to = in.grown;
  } else {
    size_t size = in.grown_size < BUFFER_SIZE ? 2 * BUFFER_SIZE : in.grown_size;
    while (size < held + more) size *= 2;
    auto* bigger = static_cast<unsigned char*>(std::malloc(size + BUFFER_SLACK));
    if (bigger == nullptr) return false;
    std::memcpy(bigger, in.buffer + in.pos, held);
    std::free(in.grown);
    in.grown = bigger;
    in.grown_size = size;
    in.buffer = bigger;
    in.pos = 0;
    in.end = held;
    return true;
  }
  std::memmove(to, in.buffer + in.pos, held);
  in.buffer = to;
  in.pos = 0;
  in.end = held;
  return true;
}

// Reads up to `want` bytes of the text to `to`; returns how many. Sets
// `eof` when the text has no more, `failed` (and `eof`) on a read error.
size_t read_raw(TextInput& in, unsigned char* to, size_t want) {
  if (in.fd < 0) {
    size_t got = want < in.bytes_left ? want : in.bytes_left;
    std::memcpy(to, in.bytes, got);
    in.bytes += got;
    in.bytes_left -= got;
    if (got < want) in.eof = true;
    return got;
  }
  if (in.piece && in.limit >= 0 && static_cast<uint64_t>(in.limit - in.offset) < want) {
    want = static_cast<size_t>(in.limit - in.offset);
    if (want == 0) in.eof = true;
  }
  size_t got = 0;
  while (got < want) {
    ssize_t n = in.piece ? pread(in.fd, to + got, want - got, in.offset)
                         : read(in.fd, to + got, want - got);
    if (n > 0 && in.piece) in.offset += n;
    if (n > 0) {
      got += static_cast<size_t>(n);
      if (in.regular && got < want) {
        in.eof = true;
        break;
      }
    } else if (n == 0) {
      in.eof = true;
      break;
    } else if (errno != EINTR) {
      in.error = errno;
      in.failed = in.eof = true;
      break;
    }
  }
  return got;
}

#if defined(SRCLINES_X86)
// The first bytes of the `n` at p that hold no CR and no 26, thirty-two at
// a time, with bytes of 128 or more blanked; returns how many were passed.
__attribute__((target("avx2"))) size_t blank_high_bytes_avx2(unsigned char* p, size_t n) {
  const __m256i cr = _mm256_set1_epi8('\r'), eot = _mm256_set1_epi8(26),
                blank = _mm256_set1_epi8(' ');
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    __m256i stop = _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, eot));
    if (_mm256_movemask_epi8(_mm256_or_si256(stop, v)) == 0) continue;
    if (_mm256_movemask_epi8(stop) != 0) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_blendv_epi8(v, blank, v));
  }
  return i;
}

// The same, sixty-four bytes at a time.
__attribute__((target("avx512f,avx512bw"))) size_t blank_high_bytes_avx512(unsigned char* p,
                                                                           size_t n) {
  const __m512i cr = _mm512_set1_epi8('\r'), eot = _mm512_set1_epi8(26),
                blank = _mm512_set1_epi8(' ');
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __m512i v = _mm512_loadu_si512(p + i);
    __mmask64 high = _mm512_movepi8_mask(v);
    __mmask64 stop = _mm512_cmpeq_epi8_mask(v, cr) | _mm512_cmpeq_epi8_mask(v, eot);
    if ((high | stop) == 0) continue;
    if (stop != 0) break;
    _mm512_storeu_si512(p + i, _mm512_mask_blend_epi8(high, v, blank));
  }
  return i;
}

const bool HAVE_AVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool HAVE_AVX512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();
#endif

// Blanks out bytes of 128 or more in the `n` bytes at p, up to the first CR
// or 26; returns how many bytes were passed (n when there is neither).
size_t blank_high_bytes(unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(SRCLINES_X86)
  if (HAVE_AVX512)
    i = blank_high_bytes_avx512(p, n);
  else if (HAVE_AVX2)
    i = blank_high_bytes_avx2(p, n);
#endif
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), eot = _mm_set1_epi8(26), blank = _mm_set1_epi8(' '),
                zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, eot));
    if (_mm_movemask_epi8(_mm_or_si128(stop, v)) == 0) continue;
    if (_mm_movemask_epi8(stop) != 0) break;
    __m128i high = _mm_cmplt_epi8(v, zero);
    v = _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, blank));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\r' || p[i] == 26) break;
    if (p[i] >= 128) p[i] = ' ';
  }
  return i;
}

// Translates the `n` bytes at p in place; returns the translated length.
// Sets `eof` and `ended_by_26` at byte 26, and `pending_cr` when the bytes end with a CR that
// the next block may pair with an LF (the CR is then left out).
size_t translate(bool& eof, bool& ended_by_26, bool& pending_cr, unsigned char* p, size_t n) {
  size_t i = blank_high_bytes(p, n);
  size_t out = i;
  for (; i < n; ++i) {
    unsigned char c = p[i];
    if (c == 26) {
      eof = ended_by_26 = true;
      break;
    }
    if (c == '\r') {
      if (i + 1 == n) {
        if (!eof)
          pending_cr = true;
        else
          p[out++] = c;
        break;
      }
      if (p[i + 1] == '\n') continue;  // the LF is written next
    }
    p[out++] = c >= 128 ? ' ' : c;
  }
  return out;
}

// Reads and translates one block after the bytes held. A CR held back from
// the last block goes in front of it, unless the block starts with its LF.
void read_block(TextInput& in) {
  size_t room = capacity(in) - in.end - (in.pending_cr ? 1 : 0);
  size_t want = room < READ_BLOCK ? room : READ_BLOCK;
  unsigned char* to = in.buffer + in.end;
  if (in.pending_cr) {
    in.pending_cr = false;
    size_t got = read_raw(in, to + 1, want);
    if (got > 0 && to[1] == '\n') {
      std::memmove(to, to + 1, got);  // CR LF: the newline alone
    } else {
      to[0] = '\r';
      ++got;
    }
    in.end += translate(in.eof, in.ended_by_26, in.pending_cr, to + 1, got - 1) + 1;
    return;
  }
  size_t got = read_raw(in, to, want);
  in.end += translate(in.eof, in.ended_by_26, in.pending_cr, to, got);
}

}  // namespace

void start_input(TextInput& in, int fd, bool regular) {
  in.fd = fd;
  in.regular = regular;
  in.bytes = nullptr;
  in.bytes_left = 0;
  in.piece = false;
  in.offset = 0;
  in.limit = -1;
  in.buffer = in.own;
  in.pos = 0;
  in.end = 0;
  in.eof = false;
  in.pending_cr = false;
  in.failed = false;
  in.error = 0;
  in.out_of_memory = false;
  in.no_more_newlines = false;
  in.looked_past_end = false;
  in.ended_by_26 = false;
}

void start_piece(TextInput& in, int fd, int64_t from, int64_t to) {
  start_input(in, fd, true);
  in.piece = true;
  in.offset = from;
  in.limit = to;
}

void start_input(TextInput& in, const unsigned char* data, size_t size) {
  start_input(in, -1);
  in.bytes = data;
  in.bytes_left = size;
}

bool have_bytes(TextInput& in, size_t count) {
  while (in.end - in.pos < count) {
    if (in.eof) return false;
    // Room for a whole block (and a CR held back) after the held bytes.
    if (capacity(in) - in.end < READ_BLOCK + 1 && !hold_with_room(in, READ_BLOCK + 1))
      return no_memory(in);
    read_block(in);
  }
  return true;
}

void end_input(TextInput& in) {
  in.buffer = in.own;
  in.pos = in.end = 0;
  std::free(in.grown);
  in.grown = nullptr;
  in.grown_size = 0;
}

}  // namespace srclines
