// Names with control bytes, stray high bytes and valid UTF-8 as they are
// printed.
#include "shown_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownName, ControlBytesAreWrittenVisiblyAndTextStays) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"calc.c", "calc.c"},
      {"\x1b]0;owned\x07x.c", "^[]0;owned^Gx.c"},
      {"a\x1b[2Jb.c", "a^[[2Jb.c"},
      {std::string("n\0l.c", 5), "n^@l.c"},
      {"tab\there\n.c", "tab^Ihere^J.c"},
      {"del\x7f.c", "del^?.c"},
      {"caf\xc3\xa9.c", "caf\xc3\xa9.c"},    // valid UTF-8 stays
      {"\xe6\x97\xa5.c", "\xe6\x97\xa5.c"},  // a wide character too
      {"bad\xff\xc3.c", "bad\\xff\\xc3.c"},  // not UTF-8
      {"csi\xc2\x9b"
       "2J.c",
       "csi\\xc2\\x9b2J.c"},  // a C1 control in UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::shown_name(c.name), c.shown) << c.shown;
}

}  // namespace
