// The keyboard primitives on scripted keys: every primitive, Scroll Lock
// sensed between keys, and a script that runs dry.
#include "keyboard.h"

#include <gtest/gtest.h>

namespace {

using namespace console;

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { reset_keyboard(); }
};

TEST_F(Keyboard, ScriptedKeysThroughEveryPrimitive) {
  script_key(key_word(SCAN_F2, 0));
  script_text("y");
  script_key(key_word(SCAN_UP, 0));
  EXPECT_EQ(key_ready(), key_word(SCAN_F2, 0));
  EXPECT_EQ(key_ready(), key_word(SCAN_F2, 0));  // stays in the buffer
  EXPECT_EQ(read_key(), key_word(SCAN_F2, 0));
  EXPECT_EQ(get_key(), 'y');
  EXPECT_EQ(key_hit(), 1);
  EXPECT_EQ(get_key(), 0);  // an extended key: 0, then its scan code
  EXPECT_EQ(key_hit(), 1);
  EXPECT_EQ(get_key(), SCAN_UP);
  EXPECT_EQ(key_hit(), 0);
  EXPECT_EQ(key_ready(), 0);
}

TEST_F(Keyboard, ScrollLockIsSensedBetweenKeys) {
  EXPECT_EQ(shift_state() & SCROLL_LOCK_BIT, 0);
  script_scroll_toggle();
  script_text("a");
  EXPECT_EQ(key_ready(), 0);  // the toggle is input, but no key
  EXPECT_EQ(shift_state() & SCROLL_LOCK_BIT, SCROLL_LOCK_BIT);
  EXPECT_EQ(read_key(), key_word(SCAN_A, 'a'));
  script_scroll_toggle();
  EXPECT_EQ(key_hit(), 0);
  EXPECT_EQ(shift_state(), 0);
}

TEST_F(Keyboard, AnEmptyScriptStopsAWaitingReader) { EXPECT_DEATH(read_key(), "ran out of keys"); }

// A loop that polls for a key (the key loop, the help's key list) fails
// rather than spinning once the script is done.
TEST_F(Keyboard, AnEmptyScriptStopsAPollingLoop) {
  EXPECT_EQ(key_ready(), 0);  // a look or two finds nothing, as it may
  EXPECT_DEATH(
      {
        while (key_ready() == 0) {
        }
      },
      "ran out of keys");
}

}  // namespace
