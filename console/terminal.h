// The terminal: shows the visible page on a real terminal through curses
// (alternate screen, raw input, PC glyphs and colours), feeds the keyboard
// from the terminal's keys, and gives the terminal back as it was on every
// way out.
#pragma once

namespace console {

// Where the screen and the keys go: a real terminal, or (the default, for
// tests) nowhere but the pages, with keys from a script.
void use_terminal(bool terminal);

// True when standard input and output are both terminals.
bool have_terminal();

// Written on standard error, before the program ends with status 1, when
// the terminal cannot show the pages.
inline constexpr const char* TERMINAL_UNUSABLE_MESSAGE =
    "\nThe terminal cannot show the viewer: its type (TERM) is unknown or "
    "cannot move the cursor\n";

// Standard output in raw mode: while the viewer runs the terminal belongs
// to the pages. stdout_cooked gives it back. Both may be called again.
// Meanwhile every signal that would end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS,
// SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ) first gives the terminal back, then ends it
// as the signal would; the program's end through exit() gives it back too. stdout_raw stops the
// program with TERMINAL_UNUSABLE_MESSAGE when the terminal cannot serve.
void stdout_raw();
void stdout_cooked();

// A function that each of those signals calls first, before the terminal
// is given back (only async-signal-safe calls there): for ending the
// processes the program started. Null for none.
using FatalSignalHook = void (*)();
void set_fatal_signal_hook(FatalSignalHook hook);

// Copies the visible page to the terminal now when it changed since it was
// last shown. The terminal is otherwise given the page only when the
// keyboard waits or now and then, so a step of a scroll drawn line by line
// calls this to be seen before the next. Nothing happens without a
// terminal. Cannot fail.
void show_visible_page();

// For tests, which have no terminal: called by show_visible_page in its
// stead whenever the visible page changed since the watcher last saw it
// (null: none).
using PageWatcher = void (*)();
void set_page_watcher(PageWatcher watcher);

}  // namespace console
