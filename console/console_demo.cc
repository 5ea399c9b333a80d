// A small program of the console layer alone: two pages with PC glyphs and
// colours, the key words it receives and the Scroll Lock state shown on
// them. "0" and "1" choose the page shown, "q" ends it, "!" makes it crash
// (a write to a page that may not be touched, for the terminal tests). Each key word is
// also written, in hex, to the file named as the first argument.
#include <sys/mman.h>

#include <cstdio>

#include "keyboard.h"
#include "pages.h"
#include "terminal.h"

using namespace console;

namespace {

void draw_page(uint8_t page) {
  char title[16];
  std::snprintf(title, sizeof title, "PAGE %d", page);
  char top[81] = {}, bottom[81] = {}, side[81] = {};
  for (int i = 0; i < 40; ++i) {
    top[i] = bottom[i] = static_cast<char>(205);
    side[i] = ' ';
  }
  top[0] = static_cast<char>(201), top[39] = static_cast<char>(187);
  bottom[0] = static_cast<char>(200), bottom[39] = static_cast<char>(188);
  side[0] = side[39] = static_cast<char>(186);
  write_attr_string(page, ATTR_NORMAL, top, 0, 0);
  write_attr_string(page, ATTR_NORMAL, side, 1, 0);
  write_attr_string(page, ATTR_NORMAL, bottom, 2, 0);
  write_attr_string(page, ATTR_NORMAL, title, 1, 2);
  write_attr_string(page, ATTR_HIGHLIGHT, " HIGHLIGHT ", 4, 0);
  write_attr_string(page, ATTR_NORMAL, "tab:\t|", 5, 0);
  write_attr_string(page, ATTR_NORMAL, "q ends, 0 and 1 choose the page", 24, 0);
}

void show_everywhere(const char* text, uint8_t row) {
  for (uint8_t p = 0; p < 2; ++p) {
    clear_to_eol(p, row, 0, ATTR_NORMAL);
    write_string(p, text, row, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* log = argc > 1 ? std::fopen(argv[1], "w") : nullptr;
  if (!have_terminal()) {
    std::fputs("console_demo needs a terminal\n", stderr);
    return 2;
  }
  use_terminal(true);
  stdout_raw();
  set_video_mode(TEXT_MODE);
  draw_page(0);
  draw_page(1);
  bool scroll = false;
  show_everywhere("SCROLL OFF", 10);
  for (;;) {
    if (key_ready() == 0) {
      bool now = (shift_state() & SCROLL_LOCK_BIT) != 0;
      if (now != scroll) {
        scroll = now;
        show_everywhere(scroll ? "SCROLL ON" : "SCROLL OFF", 10);
      }
      continue;
    }
    uint16_t word = read_key();
    char text[32];
    std::snprintf(text, sizeof text, "KEY %04X", word);
    show_everywhere(text, 12);
    if (log) {
      std::fprintf(log, "%04X\n", word);
      std::fflush(log);
    }
    char c = static_cast<char>(word & 0xff);
    if (c == 'q') break;
    if (c == '!') {
      // A page that may not be touched: a real fault, not a signal sent.
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    }
    if (c == '0') set_page(0);
    if (c == '1') set_page(1);
    set_cursor(screen().visible, 23, 1);
  }
  stdout_cooked();
  std::puts("console demo ended");
  return 0;
}
