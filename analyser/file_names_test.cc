// Data and listing file names: the stem after the last folder separator,
// before the last dot, in the current directory.
#include "file_names.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeFileNames, StemInTheCurrentDirectory) {
  struct {
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {
      {"prog.c", "prog.dtp", "prog.dtl"},
      {"src\\prog.c", "prog.dtp", "prog.dtl"},
      {"..\\src\\prog.c", "prog.dtp", "prog.dtl"},
      {"../src/prog.c", "prog.dtp", "prog.dtl"},
      {"a.b/prog.c", "prog.dtp", "prog.dtl"},
      {"dir/abcdefghijklmnopqrst.c", "abcdefghijklmno.dtp", "abcdefghijklmno.dtl"},
      {"prog.dtp", "prog.dtp", "prog.dtl"},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst.c", "abcdefghijklmnopqrstuvwxyzabcd"
       "efghijklmn.dtp", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn.dtl"},
      // A path longer than 40 characters still gives its file's stem.
      {"/work/thirdparty/linux-source-6.1/init/main.c", "main.dtp", "main.dtl"},
  };
  for (const auto& c : cases) {
    auto names = analyser::make_file_names(c.name, ".dtp", ".dtl");
    EXPECT_EQ(names.first, c.first) << c.name;
    EXPECT_EQ(names.second, c.second) << c.name;
  }
  EXPECT_EXIT(analyser::make_file_names("prog", ".dtp", ".dtl"), ::testing::ExitedWithCode(1),
              "File must have an extension");
}

}  // namespace
