// From terminal input to PC key words. The terminal database (through
// curses) names the keys a terminal sends; tables here give each named key,
// and each typed character, the scan code a PC keyboard gives it.
#pragma once
#include <cstdint>

#include <curses.h>

namespace console {

// The key word of a typed character (1 to 255; 0 for Ctrl-@): its PC scan
// code and the character. "+", "-" and "*" count as the keypad keys.
uint16_t key_word_for_char(uint8_t character);

// The key word of Alt with a typed character, or 0 when a PC has none.
uint16_t key_word_for_alt(uint8_t character);

// The key word of a curses key code (KEY_F(1), KEY_UP, ... and the codes
// of the extended keys registered below), or 0 when none is known.
uint16_t key_word_for_curses(int code);

// Makes curses report the keys of the terminal's database that have no
// KEY_ name of their own (Ctrl Home, Ctrl End, the keypad's + - *), and the
// common xterm forms of those and of Shift F2 where the database lacks
// them. Call once per curses screen, after keypad() is on.
void register_extended_keys();

// Reads what curses has of terminal input, waiting up to `wait_ms` for the
// first key (-1: without limit), and hands the keys to the keyboard; Ctrl-S
// toggles Scroll Lock instead. Returns true when the terminal was resized.
bool read_terminal_keys(WINDOW* window, int wait_ms);

}  // namespace console
