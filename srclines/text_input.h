// Buffered text input of the line counter: blocks of at most 8192 bytes
// into a 16384-byte buffer, CR LF turned into one newline, byte 26 ending
// the text and bytes of 128 or more turned into blanks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace srclines {

inline constexpr size_t INPUT_BUFFER = 16384;
inline constexpr size_t READ_BLOCK = 8192;

struct TextInput {
  std::FILE* file = nullptr;
  unsigned char buffer[INPUT_BUFFER];
  size_t pos = 0;  // next byte to scan
  size_t end = 0;  // bytes held
  bool eof = false;
  bool pending_cr = false;  // a CR ended the last block; its LF may follow
  bool failed = false;      // a read error ended the text
};

void start_input(TextInput& in, std::FILE* file);

// Makes at least `count` bytes from `pos` available, unless the text ends
// first; true when they are. A count beyond the buffer is the fatal
// overflow.
bool have_bytes(TextInput& in, size_t count);

}  // namespace srclines
