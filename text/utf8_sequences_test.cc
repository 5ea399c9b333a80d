// UTF-8 sequences taken or refused, and the columns of characters.
#include "utf8_sequences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Utf8At, TakesValidSequencesAndRefusesTheRest) {
  struct Case {
    // Built from a literal, each value ends at its first zero byte, so a case here cannot contain
    // one. The size handed over is the string's own, which makes "\xc2" really end after one byte.
    std::string bytes;
    char32_t code;
    int length;
  };
  // The code of a taken sequence is its payload bits joined: e2 82 ac gives 0x2000 + 0x80 + 0x2C =
  // 0x20AC. Plain "a" is expected to be refused too.
  const Case cases[] = {
      {"\xc2\xbe", 0xBE, 2},
      {"\xe2\x82\xac", 0x20AC, 3},
      {"\xf0\x9f\x98\x80", 0x1F600, 4},
      {"a", 0, 0},
      {"\xc2", 0, 0},              // cut short
      {"\xc0\xaf", 0, 0},          // overlong
      {"\xe0\x80\xaf", 0, 0},      // overlong
      {"\xed\xa0\x80", 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xc3(", 0, 0},             // no continuation
      {"\xb0", 0, 0},              // a continuation alone
  };
  for (const Case& c : cases) {
    text::Utf8Char got =
        text::utf8_at(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.length, c.length) << c.bytes;
    // Length 0 means refused, and the code is then left unchecked.
    if (c.length > 0) {
      EXPECT_EQ(static_cast<uint32_t>(got.code), static_cast<uint32_t>(c.code)) << c.bytes;
    }
  }
}

TEST(CharColumns, WideNarrowAndZeroWidth) {
  struct Case {
    char32_t code;
    int columns;
  };
  const Case cases[] = {{U'a', 1},   {0xBE, 1},   {0x20AC, 1},  {0x65E5, 2},
                        {0xAC00, 2}, {0xFF21, 2}, {0x1F600, 2}, {0x0301, 0},
                        {0x200D, 0}, {0x85, 0},   {0x3000, 2},  {0x2500, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(text::char_columns(c.code), c.columns) << static_cast<uint32_t>(c.code);
}

}  // namespace
