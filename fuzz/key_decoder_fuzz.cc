// Fuzz target: bytes from a terminal. The first byte picks the terminal
// (xterm, the Linux console, tmux's "screen"); the rest is written to the
// input of a curses screen for it, decoded into key words, and read back
// through the keyboard primitives as the viewer reads them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <curses.h>

#include "key_decoder.h"
#include "keyboard.h"

namespace {

// Longest input: it must fit in the pipe without a reader.
constexpr size_t MAX_INPUT = 4096;

struct FuzzTerminal {
  SCREEN* screen = nullptr;
  int fds[2] = {-1, -1};
};

FuzzTerminal terminals[3];
const char* const TERMINAL_NAMES[3] = {"xterm", "linux", "screen"};

// Makes a curses screen for terminal `name` that reads the pipe and writes
// to /dev/null, set up as the viewer sets up its own. Aborts on failure.
void open_terminal(FuzzTerminal& t, const char* name) {
  if (pipe(t.fds) != 0) std::abort();
  std::FILE* in = fdopen(t.fds[0], "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  t.screen = newterm(name, out, in);
  if (t.screen == nullptr) {
    std::fprintf(stderr, "no terminal description for %s\n", name);
    std::abort();
  }
  set_term(t.screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(1);
  console::register_extended_keys();
}

}  // namespace

// Opens the three terminals once for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int i = 0; i < 3; ++i) open_terminal(terminals[i], TERMINAL_NAMES[i]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > MAX_INPUT) return 0;
  FuzzTerminal& t = terminals[data[0] % 3];
  set_term(t.screen);
  console::register_extended_keys();
  console::reset_keyboard();
  if (size > 1 && write(t.fds[1], data + 1, size - 1) != static_cast<ssize_t>(size - 1))
    std::abort();
  console::read_terminal_keys(0);
  // Whatever the terminal sent is now key words; the viewer's way of
  // taking them must use them up without waiting.
  while (console::key_hit()) {
    console::shift_state();
    console::get_key();
  }
  return 0;
}
