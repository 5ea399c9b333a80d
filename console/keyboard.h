// The keyboard: one buffer of PC key words (scan code in the high byte,
// character in the low byte) that every keyboard primitive reads, and the
// Scroll Lock state. Keys come from the terminal or, in tests, from a
// script.
#pragma once
#include <cstdint>
#include <deque>

namespace console {

inline constexpr uint8_t SCROLL_LOCK_BIT = 0x10;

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

inline constexpr uint16_t key_word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

struct ScriptItem {
  bool scroll_toggle = false;
  uint16_t word = 0;
};

struct Keyboard {
  std::deque<uint16_t> buffer;
  bool scroll_lock = false;
  int pending_scan = -1;  // second half of an extended key for get_key
  bool scripted = true;   // keys from `script` rather than the terminal
  std::deque<ScriptItem> script;
};

Keyboard& keyboard();

// Empties the buffer and the script; Scroll Lock off; keys from a script.
void reset_keyboard();

// What an input source hands in.
void push_key(uint16_t word);
void toggle_scroll_lock();

// Script for tests: key words, typed characters and Scroll Lock toggles,
// taken one at a time whenever the keyboard looks for input.
void script_key(uint16_t word);
void script_text(const char* text);
void script_scroll_toggle();

// Keyboard primitives.
uint16_t key_ready();    // the waiting key word (left in the buffer), or 0
uint16_t read_key();     // waits for a key and takes it
uint8_t shift_state();   // bit 4: Scroll Lock
int get_key();           // one character; an extended key as 0, then its scan
int key_hit();           // non-zero when a character is waiting; never waits

// Installed by the terminal while it owns the screen: shows the visible
// page if it changed and waits up to `wait_ms` (0: not at all) for input.
using InputPump = void (*)(int wait_ms);
void set_input_pump(InputPump pump);

}  // namespace console
