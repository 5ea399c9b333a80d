// The PC character set (code page 437): the glyph every cell byte shows,
// control codes included, as Unicode.
#pragma once
#include <cstdint>

namespace console {

// The Unicode code point of the glyph of PC character `code`.
char32_t cp437_glyph(uint8_t code);

}  // namespace console
