// The text search: positions found, occurrences that do not overlap,
// letter case, and the 132-character limit.
#include "text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FindOccurrences, PositionsAndLimits) {
  auto r = viewer::find_occurrences("a..c", ".c");
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.positions[0], 2);
  EXPECT_FALSE(viewer::find_occurrences("x", "xy").any());
  auto overlap = viewer::find_occurrences("aaaa", "aa");
  EXPECT_EQ(overlap.count, 2);
  EXPECT_EQ(overlap.last(), 2);
  EXPECT_FALSE(viewer::find_occurrences("Abc", "abc").any());
  std::string at_limit(131, ' ');
  at_limit += ";";
  EXPECT_TRUE(viewer::text_contains(at_limit.c_str(), ";"));
  at_limit += " ";
  EXPECT_FALSE(viewer::text_contains(at_limit.c_str(), ";"));
  EXPECT_FALSE(viewer::find_occurrences(at_limit.c_str(), ";").any());
}

}  // namespace
