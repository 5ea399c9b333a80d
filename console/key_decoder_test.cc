// Bytes in, key words out: terminal input sequences of xterm, the Linux
// console and tmux (which presents itself as "screen"), decoded through the
// terminal database of each.
#include "key_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <curses.h>

#include "keyboard.h"

namespace {

using console::key_word;

// One case is a run of input bytes and the exact words it must yield; the vectors are compared
// whole, so a missing, extra or reordered word fails.
struct Decoding {
  const char* what;
  std::string bytes;
  std::vector<uint16_t> words;
};

// Feeds bytes to curses set up for `terminal` and collects the key words.
class Terminal {
 public:
  explicit Terminal(const char* terminal) {
    // Curses reads from a pipe instead of a tty. The write end stays open for the object's life,
    // so an empty pipe looks like a pause in typing, not end of file.
    EXPECT_EQ(pipe(fds_), 0);
    in_ = fdopen(fds_[0], "r");
    out_ = std::fopen("/dev/null", "w");
    screen_ = newterm(terminal, out_, in_);
    EXPECT_NE(screen_, nullptr) << terminal;
    set_term(screen_);
    raw();
    noecho();
    // Keeps Return as 13, which gives 0x1C0D; translated to newline it would be 10 and give
    // 0x1C0A.
    nonl();
    keypad(stdscr, TRUE);
    // Milliseconds curses waits after an Esc for the rest of a sequence. Each case is written in
    // one go, so a short wait is enough and a lone Esc resolves quickly.
    set_escdelay(20);
    console::register_extended_keys();
  }
  // The screen goes before the streams it uses. Closing in_ also closes fds_[0], so only the write
  // end is left to close by hand.
  ~Terminal() {
    endwin();
    delscreen(screen_);
    std::fclose(in_);
    std::fclose(out_);
    close(fds_[1]);
  }
  // All bytes must be in the pipe before the read: read_terminal_keys waits up to 300 ms for the
  // first key only, then takes what is already there.
  std::vector<uint16_t> decode(const std::string& bytes) {
    console::reset_keyboard();
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    console::read_terminal_keys(300);
    std::vector<uint16_t> words(console::keyboard().buffer.begin(),
                                console::keyboard().buffer.end());
    return words;
  }

 private:
  int fds_[2];
  std::FILE* in_;
  std::FILE* out_;
  SCREEN* screen_;
};

// One Terminal serves the whole table, so bytes left unread by one case would show up in the next.
void check(const char* terminal, const std::vector<Decoding>& table) {
  Terminal t(terminal);
  for (const auto& d : table) EXPECT_EQ(t.decode(d.bytes), d.words) << terminal << ": " << d.what;
}

// Keys every terminal sends alike.
const std::vector<Decoding> COMMON = {
    {"Esc alone", "\033", {key_word(1, 27)}},
    {"Alt =", "\033=", {key_word(131, 0)}},
    {"Alt -", "\033-", {key_word(130, 0)}},
    {"Alt e", "\033e", {key_word(18, 0)}},
    {"letters in any shift state", "eE\005", {0x1265, 0x1245, 0x1205}},
    {"H, A, Y", "hAy", {0x2368, 0x1E41, 0x1579}},
    {"digits", "10", {0x0231, 0x0B30}},
    {"keypad characters", "+-*", {0x4E2B, 0x4A2D, 0x372A}},
    {"Enter and Backspace", "\r\177\b", {0x1C0D, 0x0E08, 0x0E08}},
    {"Ctrl-S is Scroll Lock, not a key", "\023a", {0x1E61}},
};

TEST(KeyDecoder, Xterm) {
  check("xterm", COMMON);
  // The keypad sequences must give the same words as typed + - * in COMMON: 0x4E2B is scan code
  // 0x4E with character 0x2B.
  check("xterm",
        {
            {"F1", "\033OP", {key_word(59, 0)}},
            {"F5", "\033[15~", {key_word(63, 0)}},
            {"F10", "\033[21~", {key_word(68, 0)}},
            {"Shift F2", "\033[1;2Q", {key_word(85, 0)}},
            {"F12 as Shift F2", "\033[24~", {key_word(85, 0)}},
            {"Up, Down", "\033OA\033OB", {key_word(72, 0), key_word(80, 0)}},
            {"Home, End", "\033OH\033OF", {key_word(71, 0), key_word(79, 0)}},
            {"PgUp, PgDn", "\033[5~\033[6~", {key_word(73, 0), key_word(81, 0)}},
            {"Ctrl Home, Ctrl End", "\033[1;5H\033[1;5F", {key_word(119, 0), key_word(117, 0)}},
            {"keypad + - *", "\033Ok\033Om\033Oj", {0x4E2B, 0x4A2D, 0x372A}},
        });
}

TEST(KeyDecoder, LinuxConsole) {
  check("linux", COMMON);
  check("linux", {
                     {"F1, F2", "\033[[A\033[[B", {key_word(59, 0), key_word(60, 0)}},
                     {"F5", "\033[[E", {key_word(63, 0)}},
                     {"Shift F2", "\033[26~", {key_word(85, 0)}},
                     {"Up", "\033[A", {key_word(72, 0)}},
                     {"Home, End", "\033[1~\033[4~", {key_word(71, 0), key_word(79, 0)}},
                 });
}

TEST(KeyDecoder, Tmux) {
  // Shift F2, Ctrl Home and Ctrl End come in their xterm forms, which register_extended_keys
  // defines itself when curses has no key for them.
  check("screen", COMMON);
  check("screen",
        {
            {"F1, F10", "\033OP\033[21~", {key_word(59, 0), key_word(68, 0)}},
            {"Shift F2", "\033[1;2Q", {key_word(85, 0)}},
            {"Up", "\033OA", {key_word(72, 0)}},
            {"Home, End", "\033[1~\033[4~", {key_word(71, 0), key_word(79, 0)}},
            {"Ctrl Home, Ctrl End", "\033[1;5H\033[1;5F", {key_word(119, 0), key_word(117, 0)}},
        });
}

// Calls the tables directly, without a terminal. Code 5 takes the scan code of 'e' (18, so
// 0x1205), and 0xE9, beyond the table, keeps scan code 0.
TEST(KeyDecoder, CharactersAndAlt) {
  struct {
    uint8_t c;
    uint16_t word;
  } chars[] = {{'e', 0x1265}, {'E', 0x1245}, {5, 0x1205},   {'o', 0x186F},
               {'y', 0x1579}, {'Y', 0x1559}, {'n', 0x316E}, {' ', 0x3920},
               {27, 0x011B},  {'=', 0x0D3D}, {'.', 0x342E}, {0xE9, 0x00E9}};
  for (const auto& c : chars) EXPECT_EQ(console::key_word_for_char(c.c), c.word) << int(c.c);
  EXPECT_EQ(console::key_word_for_alt('E'), key_word(18, 0));
  EXPECT_EQ(console::key_word_for_alt('='), key_word(131, 0));
  EXPECT_EQ(console::key_word_for_alt('1'), key_word(120, 0));
  // With 0 here, read_terminal_keys delivers Esc and the character as two separate keys.
  EXPECT_EQ(console::key_word_for_alt('['), 0);
}

}  // namespace
