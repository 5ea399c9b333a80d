#include "text_input.h"

#include <cstdlib>
#include <cstring>

namespace srclines {

namespace {

[[noreturn]] void overflow() {
  std::fflush(stdout);
  std::fputs("fatal error - scanner input buffer overflow\n", stderr);
  std::exit(1);
}

// Reads one block and appends it, translated, after `end`.
void read_block(TextInput& in) {
  unsigned char raw[READ_BLOCK];
  size_t room = INPUT_BUFFER - in.end;
  if (room < 2) return;
  size_t want = room - 1 < READ_BLOCK ? room - 1 : READ_BLOCK;
  size_t got = std::fread(raw, 1, want, in.file);
  if (got < want) {
    if (std::ferror(in.file)) in.failed = true;
    in.eof = true;
  }
  unsigned char* out = in.buffer + in.end;
  for (size_t i = 0; i < got; ++i) {
    unsigned char c = raw[i];
    if (in.pending_cr) {
      in.pending_cr = false;
      if (c == '\n') {
        *out++ = '\n';
        continue;
      }
      *out++ = '\r';
    }
    if (c == 26) {
      in.eof = true;
      break;
    }
    if (c == '\r') {
      in.pending_cr = true;
      continue;
    }
    *out++ = c >= 128 ? ' ' : c;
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
  in.pos = 0;
  in.end = 0;
  in.eof = false;
  in.pending_cr = false;
  in.failed = false;
}

bool have_bytes(TextInput& in, size_t count) {
  while (in.end - in.pos < count) {
    if (in.eof) return false;
    if (count > INPUT_BUFFER) overflow();
    if (in.pos + count > INPUT_BUFFER || INPUT_BUFFER - in.end < 2) {
      std::memmove(in.buffer, in.buffer + in.pos, in.end - in.pos);
      in.end -= in.pos;
      in.pos = 0;
      if (INPUT_BUFFER - in.end < 2) overflow();
    }
    read_block(in);
  }
  return true;
}

}  // namespace srclines
