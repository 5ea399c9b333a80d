// From terminal input to PC key words, for the terminal layer: the
// terminal database (through curses) names the keys a terminal sends, and
// tables here give each named key the word a PC keyboard gives it. The
// words of typed characters are in key_words.h.
#pragma once
#include <cstdint>

#include "key_words.h"

namespace console {

// Makes the current curses screen report the keys of the terminal's
// database that have no KEY_ name of their own (Ctrl Home, Ctrl End, the
// keypad's + - *), and the common xterm forms of those and of Shift F2
// where the database lacks them (defining key codes in curses). Call once
// per curses screen, after keypad() is on. Cannot fail.
void register_extended_keys();

// Reads what the current curses screen has of terminal input, waiting up
// to `wait_ms` for the first key (-1: without limit), and pushes the keys
// into the keyboard buffer; Ctrl-S toggles Scroll Lock instead. Returns
// true when the terminal was resized. Cannot fail.
bool read_terminal_keys(int wait_ms);

// True when the terminal's input has gone for good: the terminal hung up
// (its window closed while SIGHUP is ignored) or reading it fails. Curses
// reports that only as "no key yet", so a key loop would spin for ever.
// Cannot fail.
bool terminal_input_gone();

}  // namespace console
