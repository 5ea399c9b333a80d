// The PC's scan codes of typed characters (US layout, control codes
// included) and of Alt with a character, as a table built at compile time.
#include "key_words.h"

#include <array>

namespace console {

namespace {

// PC scan codes of the printable characters and of the control codes, US
// layout; 0 where a PC key has no such character.
constexpr std::array<uint8_t, 128> make_char_scans() {
  std::array<uint8_t, 128> t{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  const uint8_t first[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i]; ++i) {
      t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
      t[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
    }
  t['\\'] = t['|'] = 43;
  t[' '] = 57;
  // Terminals rarely tell the keypad apart: these stand for its keys.
  t['+'] = SCAN_KEYPAD_PLUS;
  t['-'] = SCAN_KEYPAD_MINUS;
  t['*'] = SCAN_PRTSC;
  t[27] = SCAN_ESC;
  t[8] = t[127] = 14;  // Backspace
  t[9] = 15;           // Tab
  t[10] = t[13] = 28;  // Enter
  // Ctrl with a letter: the letter's key.
  for (int c = 1; c <= 26; ++c)
    if (c != 8 && c != 9 && c != 10 && c != 13) t[c] = t['a' + c - 1];
  t[0] = 3;  // Ctrl-@ on the 2 key
  return t;
}

constexpr std::array<uint8_t, 128> CHAR_SCANS = make_char_scans();

}  // namespace

uint16_t key_word_for_char(uint8_t c) {
  if (c >= 128) return c;
  return key_word(CHAR_SCANS[c], c);
}

uint16_t key_word_for_alt(uint8_t c) {
  if (c == '=' || c == '+') return key_word(SCAN_ALT_PLUS, 0);
  if (c == '-' || c == '_') return key_word(SCAN_ALT_MINUS, 0);
  if (c >= '1' && c <= '9') return key_word(static_cast<uint8_t>(120 + c - '1'), 0);
  if (c == '0') return key_word(129, 0);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return key_word(CHAR_SCANS[c], 0);
  return 0;
}

}  // namespace console
