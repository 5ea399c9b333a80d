// Control bytes of a name written the way a terminal user reads them
// ("^[" for Esc), and stray high bytes as hex, so that a name printed in a
// report or an error line is only ever text.
#include "shown_names.h"

#include "utf8_sequences.h"

namespace text {

std::string shown_name(std::string_view name) {
  static const char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  for (size_t i = 0; i < name.size();) {
    unsigned char b = bytes[i];
    if (b < 32 || b == 127) {
      shown += '^';
      shown += static_cast<char>(b == 127 ? '?' : b + 64);
      ++i;
      continue;
    }
    if (b < 128) {
      shown += static_cast<char>(b);
      ++i;
      continue;
    }
    Utf8Char c = utf8_at(bytes + i, name.size() - i);
    if (c.length > 0 && !(c.code >= 0x80 && c.code <= 0x9F)) {
      shown.append(name.substr(i, c.length));
      i += c.length;
      continue;
    }
    int hex_bytes = c.length > 0 ? c.length : 1;
    for (int k = 0; k < hex_bytes; ++k, ++i) {
      shown += "\\x";
      shown += HEX[bytes[i] >> 4];
      shown += HEX[bytes[i] & 15];
    }
  }
  return shown;
}

}  // namespace text
