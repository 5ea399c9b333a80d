// What the tests of the list windows add to the shared viewer fixture:
// the keys they script and a look at part of a row's attributes.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "key_words.h"
#include "keyboard.h"
#include "pages.h"
#include "viewer_fixture.h"

namespace list_testing {

inline const uint16_t ENTER_KEY = console::key_word(28, 13);
inline const uint16_t ESC_KEY = console::key_word(console::SCAN_ESC, 27);

// Hands in keys one at a time, only when a command waits for one (polls
// that do not wait get nothing), and keeps what `page` showed just before
// each key: the screen as the user saw it when pressing it.
struct KeyFeeder {
  static inline std::deque<uint16_t> keys;
  static inline std::vector<std::vector<std::string>> seen;  // 25 rows per key
  static inline int page = 0;
  static void pump(int wait_ms) {
    if (wait_ms == 0) return;
    if (keys.empty()) {
      std::fputs("key feeder ran out of keys\n", stderr);
      std::abort();
    }
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(viewer_testing::ViewerTest::row_trimmed(page, r));
    seen.push_back(rows);
    console::push_key(keys.front());
    keys.pop_front();
  }
};

class ListFixture : public viewer_testing::ViewerTest {
 protected:
  void TearDown() override {
    console::set_input_pump(nullptr);
    console::keyboard().scripted = true;
  }
  // The keys go to the feeder instead of the script.
  void feed(int page, std::initializer_list<uint16_t> words) {
    KeyFeeder::keys = words;
    KeyFeeder::seen.clear();
    KeyFeeder::page = page;
    console::keyboard().scripted = false;
    console::set_input_pump(KeyFeeder::pump);
  }
  // Typed characters ("\r" Enter, "\x1b" Esc) for the feeder.
  void feed_text(int page, const std::string& text) {
    feed(page, {});
    for (char c : text)
      KeyFeeder::keys.push_back(console::key_word_for_char(static_cast<uint8_t>(c)));
  }
  // Row `row` as it was just before key `index` was handed in.
  static std::string seen_row(size_t index, int row) {
    return index < KeyFeeder::seen.size() ? KeyFeeder::seen[index][static_cast<size_t>(row)] : "?";
  }
  static bool fed_all() { return KeyFeeder::keys.empty(); }
  void keys(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) type_key(w);
  }
  static bool keys_used() { return console::keyboard().script.empty(); }
  using ViewerTest::row_all;
  static bool row_all(int page, int row, uint8_t attribute, int from, int to) {
    for (int c = from; c <= to; ++c)
      if (console::screen().pages[page].cells[row][c].attribute != attribute) return false;
    return true;
  }
};

}  // namespace list_testing
