// Turns byte strings into valid UTF-8 for the export formats: well-formed
// sequences pass through, stray bytes are spelled out as "\xHH".
#include "utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace exporter {

namespace {

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there
// does not start one (overlong forms, surrogates and values past U+10FFFF
// are not well formed).
size_t sequence_length(std::string_view s, size_t at) {
  uint8_t b = static_cast<uint8_t>(s[at]);
  if (b < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  uint8_t second = static_cast<uint8_t>(s[at + 1]);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!is_continuation(static_cast<uint8_t>(s[at + i]))) return 0;
  return length;
}

}  // namespace

std::string as_valid_utf8(std::string_view bytes) {
  std::string out;
  put_valid_utf8(bytes, out);
  return out;
}

void put_valid_utf8(std::string_view bytes, std::string& out) {
  static const char HEX[] = "0123456789ABCDEF";
  out.clear();
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    size_t length = sequence_length(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    out += "\\x";
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
    ++i;
  }
}

}  // namespace exporter
