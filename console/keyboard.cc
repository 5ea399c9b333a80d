// The keyboard buffer of PC key words, Scroll Lock, and the keyboard
// primitives over it; keys arrive from the terminal's input pump or, in
// tests, from a script handed in one item per look.
#include "keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "key_words.h"
#include "pages.h"

namespace console {

namespace {

InputPump terminal_pump = nullptr;

constexpr int IDLE_WAIT_MS = 100;  // an idle key loop sleeps this long
constexpr int BLOCKING_WAIT_MS = 500;
// Polls of a done script past which no caller can be waiting for anything
// but a key: far more than any command looks between two keys.
constexpr int MAX_IDLE_POLLS = 100000;

// Looks for input once. A script hands in one item per look.
void look_for_input(int wait_ms) {
  Keyboard& k = keyboard();
  if (!k.scripted) {
    if (terminal_pump != nullptr) terminal_pump(wait_ms);
    return;
  }
  if (k.script.empty()) return;
  ScriptItem item = k.script.front();
  k.script.pop_front();
  if (item.rows > 0)
    set_screen_size(item.rows, item.columns);
  else if (item.scroll_toggle)
    toggle_scroll_lock();
  else
    push_key(item.word);
}

[[noreturn]] void script_exhausted() {
  std::fputs("keyboard script ran out of keys\n", stderr);
  std::abort();
}

}  // namespace

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

void reset_keyboard() { keyboard() = Keyboard{}; }

void push_key(uint16_t word) { keyboard().buffer.push_back(word); }

void toggle_scroll_lock() { keyboard().scroll_lock = !keyboard().scroll_lock; }

void script_key(uint16_t word) { keyboard().script.push_back({false, word}); }

void script_text(const char* text) {
  for (; *text; ++text) script_key(key_word_for_char(static_cast<uint8_t>(*text)));
}

void script_scroll_toggle() { keyboard().script.push_back({true, 0}); }

void script_resize(int rows, int columns) {
  keyboard().script.push_back({false, 0, rows, columns});
}

uint16_t key_ready() {
  Keyboard& k = keyboard();
  if (k.buffer.empty()) look_for_input(IDLE_WAIT_MS);
  if (!k.buffer.empty()) {
    k.idle_polls = 0;
    return k.buffer.front();
  }
  if (k.scripted && k.script.empty() && ++k.idle_polls > MAX_IDLE_POLLS) script_exhausted();
  return 0;
}

uint16_t read_key() {
  Keyboard& k = keyboard();
  while (k.buffer.empty()) {
    if (k.scripted && k.script.empty()) script_exhausted();
    look_for_input(BLOCKING_WAIT_MS);
  }
  uint16_t word = k.buffer.front();
  k.buffer.pop_front();
  return word;
}

uint8_t shift_state() { return keyboard().scroll_lock ? SCROLL_LOCK_BIT : 0; }

int get_key() {
  Keyboard& k = keyboard();
  if (k.pending_scan >= 0) {
    int scan = k.pending_scan;
    k.pending_scan = -1;
    return scan;
  }
  uint16_t word = read_key();
  int character = word & 0xff;
  if (character == 0 || character == 0xe0) {
    k.pending_scan = word >> 8;
    return 0;
  }
  return character;
}

int key_hit() {
  Keyboard& k = keyboard();
  if (k.pending_scan >= 0) return 1;
  if (k.buffer.empty()) look_for_input(0);
  return k.buffer.empty() ? 0 : 1;
}

void set_input_pump(InputPump pump) { terminal_pump = pump; }

}  // namespace console
