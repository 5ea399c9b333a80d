#include "text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "file_names.h"

namespace {

TEST(FindOccurrences, PositionsAndLimits) {
  auto r = analyser::find_occurrences("a..c", ".c");
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.positions[0], 2);
  EXPECT_FALSE(analyser::find_occurrences("x", "xy").any());
  auto overlap = analyser::find_occurrences("aaaa", "aa");
  EXPECT_EQ(overlap.count, 2);
  EXPECT_EQ(overlap.last(), 2);
  EXPECT_FALSE(analyser::find_occurrences("Abc", "abc").any());
  std::string at_limit(131, ' ');
  at_limit += ";";
  EXPECT_TRUE(analyser::text_contains(at_limit.c_str(), ";"));
  at_limit += " ";
  EXPECT_FALSE(analyser::text_contains(at_limit.c_str(), ";"));
  EXPECT_FALSE(analyser::find_occurrences(at_limit.c_str(), ";").any());
}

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
      {"dir/abcdefghijklmnopqrst.c", "abcdefghijklmno.dtp",
       "abcdefghijklmno.dtl"},
      {"prog.dtp", "prog.dtp", "prog.dtl"},
  };
  for (const auto& c : cases) {
    auto names = analyser::make_file_names(c.name, ".dtp", ".dtl");
    EXPECT_EQ(names.first, c.first) << c.name;
    EXPECT_EQ(names.second, c.second) << c.name;
  }
  EXPECT_EXIT(analyser::make_file_names("prog", ".dtp", ".dtl"),
              ::testing::ExitedWithCode(1), "File must have an extension");
}

}  // namespace
