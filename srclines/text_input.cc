// Buffered text input for the line counter, from a stream or from bytes in
// memory: blocks into the input buffer, CR LF as one newline, the end-of-file
// byte, and bytes past 127 as blanks.
#include "text_input.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace srclines {

namespace {

// Bytes that the text translation changes: CR, the end mark, and 128 up.
constexpr std::array<uint8_t, 256> make_special() {
  std::array<uint8_t, 256> t{};
  t['\r'] = 1;
  t[26] = 1;
  for (int c = 128; c < 256; ++c) t[c] = 1;
  return t;
}

constexpr std::array<uint8_t, 256> SPECIAL = make_special();

// Ends the text: a match would need more bytes than the buffer holds.
bool overflow(TextInput& in) {
  in.overflowed = true;
  in.eof = true;
  return false;
}

// Reads up to `want` bytes of the text to `to`; returns how many. Sets
// `eof` when the text has no more, `failed` on a read error.
size_t read_raw(TextInput& in, unsigned char* to, size_t want) {
  size_t got;
  if (in.file == nullptr) {
    got = want < in.bytes_left ? want : in.bytes_left;
    std::memcpy(to, in.bytes, got);
    in.bytes += got;
    in.bytes_left -= got;
  } else {
    got = std::fread(to, 1, want, in.file);
    if (got < want && std::ferror(in.file)) in.failed = true;
  }
  if (got < want) in.eof = true;
  return got;
}

// How many bytes from p (at most n) need no translating: no CR, no 26,
// none of 128 or more. Sixteen at a time where the processor allows.
inline size_t plain_run(const unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), eof = _mm_set1_epi8(26);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    int mask = _mm_movemask_epi8(v) |
               _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr),
                                              _mm_cmpeq_epi8(v, eof)));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && SPECIAL[p[i]] == 0) ++i;
  return i;
}

// Reads one block after `end` and translates it in place: CR LF becomes a
// newline, 26 ends the text, bytes of 128 or more become blanks. The block
// is read one byte further on, so that a CR held back from the last block
// can still be written in front of it.
void read_block(TextInput& in) {
  size_t room = INPUT_BUFFER - in.end;
  if (room < 2) return;
  size_t want = room - 1 < READ_BLOCK ? room - 1 : READ_BLOCK;
  unsigned char* raw = in.buffer + in.end + 1;
  size_t got = read_raw(in, raw, want);
  unsigned char* out = in.buffer + in.end;
  size_t i = 0;
  if (in.pending_cr && got > 0) {
    in.pending_cr = false;
    if (raw[0] == '\n') {
      *out++ = '\n';
      i = 1;
    } else {
      *out++ = '\r';
    }
  }
  while (i < got) {
    size_t run = plain_run(raw + i, got - i);
    if (run > 0) {
      std::memmove(out, raw + i, run);
      out += run;
      i += run;
      continue;
    }
    unsigned char c = raw[i];
    if (SPECIAL[c] == 0) {
      *out++ = c;
    } else if (c >= 128) {
      *out++ = ' ';
    } else if (c == 26) {
      in.eof = true;
      break;
    } else if (i + 1 < got) {  // CR
      if (raw[i + 1] == '\n') {
        *out++ = '\n';
        ++i;
      } else {
        *out++ = '\r';
      }
    } else {
      in.pending_cr = true;
    }
    ++i;
  }
  if (in.eof && in.pending_cr) {
    in.pending_cr = false;
    *out++ = '\r';
  }
  in.end = static_cast<size_t>(out - in.buffer);
}

}  // namespace

void start_input(TextInput& in, std::FILE* file) {
  in.file = file;
  in.bytes = nullptr;
  in.bytes_left = 0;
  in.pos = 0;
  in.end = 0;
  in.eof = false;
  in.pending_cr = false;
  in.failed = false;
  in.overflowed = false;
}

void start_input(TextInput& in, const unsigned char* data, size_t size) {
  start_input(in, nullptr);
  in.bytes = data;
  in.bytes_left = size;
}

bool have_bytes(TextInput& in, size_t count) {
  while (in.end - in.pos < count) {
    if (in.eof) return false;
    if (count > INPUT_BUFFER) return overflow(in);
    if (in.pos + count > INPUT_BUFFER || INPUT_BUFFER - in.end < 2) {
      std::memmove(in.buffer, in.buffer + in.pos, in.end - in.pos);
      in.end -= in.pos;
      in.pos = 0;
      if (INPUT_BUFFER - in.end < 2) return overflow(in);
    }
    read_block(in);
  }
  return true;
}

}  // namespace srclines
