// Turns byte strings into valid UTF-8 for the export formats: well-formed
// sequences pass through, stray bytes are spelled out as "\xHH".
#include "utf8_text.h"

#include <cstddef>
#include <cstdint>

#include "utf8_sequences.h"

namespace exporter {

std::string as_valid_utf8(std::string_view bytes) {
  std::string out;
  put_valid_utf8(bytes, out);
  return out;
}

void put_valid_utf8(std::string_view bytes, std::string& out) {
  static const char HEX[] = "0123456789ABCDEF";
  out.clear();
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    // ASCII passes as it is; utf8_at gives the well-formed longer sequences.
    size_t length = data[i] < 0x80 ? 1 : text::utf8_at(data + i, bytes.size() - i).length;
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    uint8_t b = data[i];
    out += "\\x";
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
    ++i;
  }
}

std::string as_visible_utf8(std::string_view bytes) {
  static const char HEX[] = "0123456789ABCDEF";
  const std::string valid = as_valid_utf8(bytes);
  std::string out;
  out.reserve(valid.size());
  auto spell = [&](unsigned char b) {
    out += "\\x";
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
  };
  for (size_t i = 0; i < valid.size(); ++i) {
    auto b = static_cast<unsigned char>(valid[i]);
    auto next = i + 1 < valid.size() ? static_cast<unsigned char>(valid[i + 1]) : 0;
    if (b < 0x20 || b == 0x7F) {
      spell(b);
    } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // A C1 control: 0xC2 is never a continuation byte, so this is one.
      spell(b);
      spell(next);
      ++i;
    } else {
      out += valid[i];
    }
  }
  return out;
}

}  // namespace exporter
