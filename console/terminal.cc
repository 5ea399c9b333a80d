// Curses keeps a copy of what the terminal shows and sends only what
// changed, so the visible page is copied in whole whenever it changed and
// the terminal is about to be looked at: before the program waits for a key,
// now and then while it works, and at each step of a scroll drawn line by
// line. The pages take the terminal's size when it is larger than 80 by 25
// (up to the most a page can have), at the start and at every resize. A
// terminal smaller than that shows a notice instead until it is large
// enough again, and the keys typed meanwhile are dropped: nobody can see
// what they would do.
#include "terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>

#include "glyphs.h"
#include "terminfo.h"
#include "utf8_sequences.h"
#include "key_decoder.h"
#include "keyboard.h"
#include "pages.h"

namespace console {

namespace {

struct TerminalState {
  bool wanted = false;  // use_terminal(true)
  bool active = false;  // curses owns the terminal
  bool exit_hook = false;
  SCREEN* curses = nullptr;
  uint64_t shown = ~0ULL;  // screen().changes when last shown
  std::chrono::steady_clock::time_point last_show;
  short pair_of[256] = {};  // colour pair of each attribute, 0 = none yet
  short next_pair = 1;
  struct termios saved_termios;
  bool termios_saved = false;
  char restore_bytes[256] = {};  // what undoes the screen, for signals
  size_t restore_length = 0;
  struct sigaction before[NSIG] = {};  // the actions our handler replaced
  bool caught[NSIG] = {};
  PageWatcher watcher = nullptr;
};

// The signals that end the program (or dump its core) by default: on each
// the terminal is given back before the program ends as the signal would
// end it. SIGTSTP and SIGWINCH are curses' own.
constexpr int FATAL_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGABRT, SIGSEGV,
                                 SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,  SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ};

// Called first by the handler of fatal signals (set_fatal_signal_hook).
volatile FatalSignalHook fatal_signal_hook = nullptr;

// A stack of its own for the handler, so that a stack overflow (SIGSEGV on
// the exhausted stack) still gives the terminal back.
alignas(16) char signal_stack[64 * 1024];

TerminalState& term_state() {
  static TerminalState t;
  return t;
}

// PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey) in curses' numbering.
constexpr short CURSES_COLOUR[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The curses attributes of a PC attribute byte.
attr_t curses_attributes(uint8_t attribute, short& pair) {
  TerminalState& t = term_state();
  int fg = attribute & 0x0f, bg = (attribute >> 4) & 0x07;
  attr_t extra = (fg & 0x08) ? A_BOLD : A_NORMAL;
  pair = 0;
  if (!has_colors()) {
    if (bg != 0) extra |= A_REVERSE;
    return extra;
  }
  if (attribute == ATTR_NORMAL) return A_NORMAL;
  if (t.pair_of[attribute] == 0 && t.next_pair < COLOR_PAIRS) {
    init_pair(t.next_pair, CURSES_COLOUR[fg & 0x07], CURSES_COLOUR[bg]);
    t.pair_of[attribute] = t.next_pair++;
  }
  pair = t.pair_of[attribute];
  if (pair == 0 && bg != 0) extra |= A_REVERSE;
  return extra;
}

bool too_small() { return LINES < ROWS || COLS < COLUMNS; }

// The pages as large as the terminal, when it is large enough.
void take_terminal_size() {
  if (!too_small()) set_screen_size(std::min(LINES, MAX_ROWS), std::min(COLS, MAX_COLUMNS));
}

void show_too_small() {
  erase();
  const char* lines[] = {"velmor needs a terminal of at least", "80 columns and 25 rows.",
                         "Please make it larger."};
  for (int i = 0; i < 3; ++i) {
    int row = LINES / 2 - 1 + i;
    int col = (COLS - static_cast<int>(std::strlen(lines[i]))) / 2;
    mvaddnstr(row < 0 ? 0 : row, col < 0 ? 0 : col, lines[i], COLS);
  }
  refresh();
}

// A cell that shows a character from beyond the PC's set.
bool wide_head(const Cell& cell) { return cell.unicode != 0 && cell.unicode != WIDE_TAIL; }

// Copies the visible page to the terminal.
void show_page() {
  TerminalState& t = term_state();
  t.shown = screen().changes;
  t.last_show = std::chrono::steady_clock::now();
  if (too_small()) {
    show_too_small();
    return;
  }
  const Page& page = screen().pages[screen().visible];
  const int page_rows = rows(), page_columns = columns();
  for (int r = 0; r < page_rows; ++r)
    for (int c = 0; c < page_columns; ++c) {
      const Cell& cell = page.cells[r][c];
      // A wide character covers its tail; a half without its other half
      // (one of them written over since) shows as a blank.
      char32_t shown = cp437_glyph(cell.character);
      if (cell.unicode == WIDE_TAIL) {
        const Cell& before = c > 0 ? page.cells[r][c - 1] : cell;
        if (c > 0 && wide_head(before) && text::char_columns(before.unicode) == 2) continue;
        shown = U' ';
      } else if (wide_head(cell)) {
        bool whole = text::char_columns(cell.unicode) != 2 ||
                     (c + 1 < page_columns && page.cells[r][c + 1].unicode == WIDE_TAIL);
        shown = whole ? cell.unicode : U' ';
      }
      wchar_t glyph[2] = {static_cast<wchar_t>(shown), 0};
      short pair;
      attr_t attrs = curses_attributes(cell.attribute, pair);
      cchar_t cc;
      setcchar(&cc, glyph, attrs, pair, nullptr);
      mvadd_wch(r, c, &cc);
    }
  move(page.cursor_row < page_rows ? page.cursor_row : page_rows - 1,
       page.cursor_column < page_columns ? page.cursor_column : page_columns - 1);
  refresh();
}

// The terminal is gone (hung up with SIGHUP ignored): the program ends as
// a hang-up ends it, giving back what can still be given back; the data
// files stay as they are.
[[noreturn]] void end_on_hang_up() {
  stdout_cooked();
  std::exit(1);
}

void input_pump(int wait_ms) {
  TerminalState& t = term_state();
  if (!t.active) return;
  bool due = wait_ms != 0 ||
             std::chrono::steady_clock::now() - t.last_show > std::chrono::milliseconds(40);
  if (t.shown != screen().changes && due) show_page();
  size_t keys_before = keyboard().buffer.size();
  bool scroll_before = keyboard().scroll_lock;
  bool resized = read_terminal_keys(wait_ms);
  if (too_small()) {  // keys behind the notice would act unseen
    keyboard().buffer.resize(keys_before);
    keyboard().scroll_lock = scroll_before;
  }
  if (resized) {
    take_terminal_size();
    clearok(curscr, TRUE);
    show_page();
  } else if (keyboard().buffer.size() == keys_before && keyboard().scroll_lock == scroll_before &&
             terminal_input_gone()) {
    end_on_hang_up();
  }
}

void append_restore(const char* capability) {
  TerminalState& t = term_state();
  const char* s = terminfo_string(capability);
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  if (t.restore_length + n >= sizeof t.restore_bytes) return;
  std::memcpy(t.restore_bytes + t.restore_length, s, n);
  t.restore_length += n;
}

// On a fatal signal: undo the screen with what was prepared, then die of
// the signal as if nothing had caught it: the default action is put back
// and the signal raised again; it is blocked while this runs, so it arrives
// as soon as the handler returns (a fault's instruction also faults again).
// Only async-signal-safe calls.
void on_fatal_signal(int sig) {
  TerminalState& t = term_state();
  if (FatalSignalHook hook = fatal_signal_hook) hook();
  if (t.active) {
    t.active = false;
    ssize_t ignored = ::write(STDOUT_FILENO, t.restore_bytes, t.restore_length);
    (void)ignored;
    if (t.termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &t.saved_termios);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
}

// Catches every fatal signal that is not ignored (a signal ignored by the
// parent, such as SIGHUP under nohup, stays ignored).
void catch_fatal_signals() {
  TerminalState& t = term_state();
  stack_t stack = {};
  stack.ss_sp = signal_stack;
  stack.ss_size = sizeof signal_stack;
  sigaltstack(&stack, nullptr);
  for (int sig : FATAL_SIGNALS) {
    if (t.caught[sig]) continue;
    struct sigaction action = {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    if (sigaction(sig, nullptr, &t.before[sig]) != 0) continue;
    if (t.before[sig].sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &action, nullptr) == 0) t.caught[sig] = true;
  }
}

// Puts back the actions catch_fatal_signals replaced.
void release_fatal_signals() {
  TerminalState& t = term_state();
  for (int sig : FATAL_SIGNALS) {
    if (!t.caught[sig]) continue;
    sigaction(sig, &t.before[sig], nullptr);
    t.caught[sig] = false;
  }
}

void at_exit() { stdout_cooked(); }

void choose_utf8_locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

void set_fatal_signal_hook(FatalSignalHook hook) { fatal_signal_hook = hook; }

void use_terminal(bool terminal) {
  term_state().wanted = terminal;
  keyboard().scripted = !terminal;
}

bool have_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void show_visible_page() {
  TerminalState& t = term_state();
  if (t.shown == screen().changes) return;
  if (t.active) {
    show_page();
  } else if (t.watcher != nullptr) {
    t.shown = screen().changes;
    t.watcher();
  }
}

void set_page_watcher(PageWatcher watcher) { term_state().watcher = watcher; }

void stdout_raw() {
  TerminalState& t = term_state();
  if (!t.wanted || t.active) return;
  std::fflush(stdout);
  if (tcgetattr(STDIN_FILENO, &t.saved_termios) == 0) t.termios_saved = true;
  choose_utf8_locale();
  t.curses = newterm(nullptr, stdout, stdin);
  if (t.curses != nullptr) set_term(t.curses);
  if (t.curses == nullptr || terminfo_string("cup") == nullptr) {
    // Without a known terminal that can move its cursor there is no screen
    // to show the pages on: stop rather than draw garbage or wait blind.
    if (t.curses != nullptr) {
      endwin();
      delscreen(t.curses);
      t.curses = nullptr;
    }
    std::fputs(TERMINAL_UNUSABLE_MESSAGE, stderr);
    std::exit(1);
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    std::memset(t.pair_of, 0, sizeof t.pair_of);
    t.next_pair = 1;
  }
  curs_set(1);
  register_extended_keys();
  t.restore_length = 0;
  append_restore("sgr0");
  append_restore("cnorm");
  append_restore("rmkx");
  append_restore("rmcup");
  take_terminal_size();
  t.active = true;
  t.shown = ~0ULL;
  set_input_pump(input_pump);
  if (!t.exit_hook) {
    std::atexit(at_exit);
    t.exit_hook = true;
  }
  catch_fatal_signals();
  show_page();
}

void stdout_cooked() {
  TerminalState& t = term_state();
  if (!t.active) return;
  t.active = false;
  set_input_pump(nullptr);
  endwin();
  delscreen(t.curses);
  t.curses = nullptr;
  if (t.termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &t.saved_termios);
  release_fatal_signals();
  std::fflush(stdout);
}

}  // namespace console
