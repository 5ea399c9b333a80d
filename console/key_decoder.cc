// Terminal input to PC key words: curses reads the terminal's bytes and
// names the keys of its database; tables here give each named key its PC
// key word, register the keys that have only an extended name (or only
// an xterm form), and hand every key to the keyboard buffer.
#include "key_decoder.h"

#include <vector>

#include <poll.h>
#include <unistd.h>

#include <curses.h>

#include "key_words.h"
#include "keyboard.h"
#include "terminfo.h"

namespace console {

namespace {

constexpr uint8_t CTRL_S = 19;

struct CursesKey {
  int code;
  uint16_t word;
};

// Named curses keys and their PC key words (extended keys: character 0).
const CursesKey NAMED_KEYS[] = {
    {KEY_F(1), key_word(SCAN_F1, 0)},
    {KEY_F(2), key_word(SCAN_F2, 0)},
    {KEY_F(3), key_word(SCAN_F3, 0)},
    {KEY_F(4), key_word(SCAN_F4, 0)},
    {KEY_F(5), key_word(SCAN_F5, 0)},
    {KEY_F(6), key_word(SCAN_F6, 0)},
    {KEY_F(7), key_word(SCAN_F7, 0)},
    {KEY_F(8), key_word(SCAN_F8, 0)},
    {KEY_F(9), key_word(SCAN_F9, 0)},
    {KEY_F(10), key_word(SCAN_F10, 0)},
    {KEY_F(11), key_word(133, 0)},
    // rxvt-like terminals send for Shift F2 what others send for F12.
    {KEY_F(12), key_word(SCAN_SHIFT_F2, 0)},
    {KEY_F(13), key_word(84, 0)},
    {KEY_F(14), key_word(SCAN_SHIFT_F2, 0)},
    {KEY_F(15), key_word(86, 0)},
    {KEY_F(16), key_word(87, 0)},
    {KEY_UP, key_word(SCAN_UP, 0)},
    {KEY_DOWN, key_word(SCAN_DOWN, 0)},
    {KEY_LEFT, key_word(75, 0)},
    {KEY_RIGHT, key_word(77, 0)},
    {KEY_HOME, key_word(SCAN_HOME, 0)},
    {KEY_END, key_word(SCAN_END, 0)},
    {KEY_PPAGE, key_word(SCAN_PGUP, 0)},
    {KEY_NPAGE, key_word(SCAN_PGDN, 0)},
    {KEY_IC, key_word(82, 0)},
    {KEY_DC, key_word(83, 0)},
    {KEY_A1, key_word(SCAN_HOME, 0)},
    {KEY_A3, key_word(SCAN_PGUP, 0)},
    {KEY_B2, key_word(76, 0)},
    {KEY_C1, key_word(SCAN_END, 0)},
    {KEY_C3, key_word(SCAN_PGDN, 0)},
    {KEY_BACKSPACE, key_word(14, 8)},
    {KEY_ENTER, key_word(28, 13)},
    {KEY_BTAB, key_word(15, 0)},
};

// Keys known to the terminal database only by an extended name, with the
// xterm form that many terminals (and tmux) send for them.
struct ExtendedKey {
  const char* capability;
  const char* xterm_form;
  uint16_t word;
};

const ExtendedKey EXTENDED_KEYS[] = {
    {"kHOM5", "\033[1;5H", key_word(SCAN_CTRL_HOME, 0)},
    {"kEND5", "\033[1;5F", key_word(SCAN_CTRL_END, 0)},
    {"kpADD", "\033Ok", key_word(SCAN_KEYPAD_PLUS, '+')},
    {"kpSUB", "\033Om", key_word(SCAN_KEYPAD_MINUS, '-')},
    {"kpMUL", "\033Oj", key_word(SCAN_PRTSC, '*')},
    {"kf14", "\033[1;2Q", key_word(SCAN_SHIFT_F2, 0)},
};

// Codes that curses gave the extended keys on the current screen.
std::vector<CursesKey>& registered() {
  static std::vector<CursesKey> keys;
  return keys;
}

// Curses codes above KEY_MAX that nobody claimed are handed out from here
// for the xterm forms.
constexpr int FIRST_FREE_CODE = KEY_MAX + 64;

// The key word of a curses key code (KEY_F(1), KEY_UP, ... and the codes
// of the extended keys registered below), or 0 when none is known.
// Cannot fail.
uint16_t key_word_for_curses(int code) {
  for (const CursesKey& k : NAMED_KEYS)
    if (k.code == code) return k.word;
  for (const CursesKey& k : registered())
    if (k.code == code) return k.word;
  return 0;
}

}  // namespace

void register_extended_keys() {
  registered().clear();
  int next_free = FIRST_FREE_CODE;
  for (const ExtendedKey& k : EXTENDED_KEYS) {
    const char* sequence = terminfo_string(k.capability);
    int code = sequence != nullptr ? key_defined(sequence) : 0;
    if (code <= 0) {
      code = key_defined(k.xterm_form);
      if (code <= 0) {
        while (keybound(next_free, 0) != nullptr) ++next_free;
        define_key(k.xterm_form, next_free);
        code = next_free++;
      }
    }
    registered().push_back({code, k.word});
  }
}

namespace {

void hand_in(int c, bool& resized) {
  if (c == KEY_RESIZE) {
    resized = true;
  } else if (c == CTRL_S) {
    toggle_scroll_lock();
  } else if (c >= 0 && c < 256) {
    push_key(key_word_for_char(static_cast<uint8_t>(c)));
  } else if (uint16_t word = key_word_for_curses(c)) {
    push_key(word);
  }
}

}  // namespace

bool read_terminal_keys(int wait_ms) {
  WINDOW* window = stdscr;
  bool resized = false;
  wtimeout(window, wait_ms);
  int c = wgetch(window);
  wtimeout(window, 0);
  for (; c != ERR; c = wgetch(window)) {
    if (c != 27) {
      hand_in(c, resized);
      continue;
    }
    // Esc alone, or Alt with the character that came right with it.
    int next = wgetch(window);
    uint16_t alt = (next >= 0 && next < 256) ? key_word_for_alt(static_cast<uint8_t>(next)) : 0;
    if (alt != 0) {
      push_key(alt);
    } else {
      push_key(key_word_for_char(27));
      if (next != ERR) hand_in(next, resized);
    }
  }
  return resized;
}

bool terminal_input_gone() {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace console
