// PC key words: a scan code in the high byte and the character in the low
// byte, as a PC keyboard gives them; the scan codes the viewer dispatches
// on, and the words of typed characters and of Alt with a character. Pure
// tables: no terminal, no keyboard buffer.
#pragma once
#include <cstdint>

namespace console {

// Scan codes that the viewer dispatches on.
enum ScanCode : uint8_t {
  SCAN_ESC = 1,
  SCAN_E = 18,
  SCAN_A = 30,
  SCAN_H = 35,
  SCAN_PRTSC = 55,
  SCAN_F1 = 59,
  SCAN_F2 = 60,
  SCAN_F3 = 61,
  SCAN_F4 = 62,
  SCAN_F5 = 63,
  SCAN_F6 = 64,
  SCAN_F7 = 65,
  SCAN_F8 = 66,
  SCAN_F9 = 67,
  SCAN_F10 = 68,
  SCAN_HOME = 71,
  SCAN_UP = 72,
  SCAN_PGUP = 73,
  SCAN_KEYPAD_MINUS = 74,
  SCAN_KEYPAD_PLUS = 78,
  SCAN_END = 79,
  SCAN_DOWN = 80,
  SCAN_PGDN = 81,
  SCAN_SHIFT_F2 = 85,
  SCAN_CTRL_END = 117,
  SCAN_CTRL_HOME = 119,
  SCAN_ALT_MINUS = 130,
  SCAN_ALT_PLUS = 131,
};

// The character of the Esc key (the low byte of its key word), as get_key
// gives it.
inline constexpr int ESC_CHARACTER = 27;

inline constexpr uint16_t key_word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

// The key word of a typed character (1 to 255; 0 for Ctrl-@): its PC scan
// code and the character. "+", "-" and "*" count as the keypad keys; a
// character of 128 or more has no key (scan code 0). Cannot fail.
uint16_t key_word_for_char(uint8_t character);

// The key word of Alt with a typed character, or 0 when a PC has none.
// Cannot fail.
uint16_t key_word_for_alt(uint8_t character);

}  // namespace console
