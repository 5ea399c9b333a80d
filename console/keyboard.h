// The keyboard: one buffer of PC key words (scan code in the high byte,
// character in the low byte) that every keyboard primitive reads, and the
// Scroll Lock state. Keys come from the terminal or, in tests, from a
// script.
#pragma once
#include <cstdint>
#include <deque>

#include "key_words.h"

namespace console {

inline constexpr uint8_t SCROLL_LOCK_BIT = 0x10;

struct ScriptItem {
  bool scroll_toggle = false;
  uint16_t word = 0;
  int rows = 0, columns = 0;  // a resize of the terminal to this size when rows > 0
};

struct Keyboard {
  std::deque<uint16_t> buffer;
  bool scroll_lock = false;
  int pending_scan = -1;  // second half of an extended key for get_key
  bool scripted = true;   // keys from `script` rather than the terminal
  std::deque<ScriptItem> script;
  int idle_polls = 0;  // key_ready answers of 0 in a row with the script done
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
// The terminal resized to `rows` by `columns`: the pages take that size
// (set_screen_size) when the script reaches it.
void script_resize(int rows, int columns);

// Keyboard primitives.
// The waiting key word (left in the buffer), or 0. A scripted keyboard
// whose script is done stops the program after many answers of 0 in a
// row, as read_key does at once: a loop polling it would wait for ever.
uint16_t key_ready();
uint16_t read_key();    // waits for a key and takes it
uint8_t shift_state();  // bit 4: Scroll Lock
int get_key();          // one character; an extended key as 0, then its scan
int key_hit();          // non-zero when a character is waiting; never waits

// Installed by the terminal while it owns the screen: shows the visible
// page if it changed and waits up to `wait_ms` (0: not at all) for input.
using InputPump = void (*)(int wait_ms);
void set_input_pump(InputPump pump);

}  // namespace console
