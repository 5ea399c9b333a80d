// What the tests of the list windows add to the shared viewer fixture:
// the keys they script and a look at part of a row's attributes.
#pragma once
#include <initializer_list>

#include "key_words.h"
#include "keyboard.h"
#include "pages.h"
#include "viewer_fixture.h"

namespace list_testing {

inline const uint16_t ENTER_KEY = console::key_word(28, 13);
inline const uint16_t ESC_KEY = console::key_word(console::SCAN_ESC, 27);

class ListFixture : public viewer_testing::ViewerTest {
 protected:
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
