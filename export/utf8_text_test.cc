// Text made valid UTF-8: well-formed text passes, stray bytes are spelled
// out.
#include "utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ValidUtf8, WellFormedTextPassesAndStrayBytesAreSpelledOut) {
  struct Case {
    const char* bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"scan_token", "scan_token"},
      {"", ""},
      {"caf\xC3\xA9.c", "caf\xC3\xA9.c"},  // two-byte sequence
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"caf\xE9.c", "caf\\xE9.c"},                   // Latin-1 byte
      {"\xC3", "\\xC3"},                             // cut short at the end
      {"\xE2\x82x", "\\xE2\\x82x"},                  // cut short inside
      {"\xC0\x80", "\\xC0\\x80"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\x80\xFF", "\\x80\\xFF"},                    // lone continuation, FF
  };
  for (const Case& c : cases) EXPECT_EQ(exporter::as_valid_utf8(c.bytes), c.expected) << c.expected;
}

TEST(VisibleUtf8, ControlCharactersAreSpelledOutToo) {
  EXPECT_EQ(exporter::as_visible_utf8("a\tb\n\x7F\x1B[2J"), "a\\x09b\\x0A\\x7F\\x1B[2J");
  EXPECT_EQ(exporter::as_visible_utf8("csi\xC2\x9B \xC2\xA0"), "csi\\xC2\\x9B \xC2\xA0");
  EXPECT_EQ(exporter::as_visible_utf8("caf\xE9\xC3\xA9"), "caf\\xE9\xC3\xA9");
}

}  // namespace
