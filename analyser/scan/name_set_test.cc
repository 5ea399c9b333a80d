// The name set: names added once, found by their bytes (not their
// pointers), told apart where they share a prefix or a length, and kept
// over the set's growth.
#include "scan/name_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameSet, AddsEachNameOnceAndFindsItByItsBytes) {
  analyser::NameSet set;
  EXPECT_FALSE(analyser::has_name(set, "f"));
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("name" + std::to_string(i));
  for (const std::string& n : names) analyser::add_name(set, n);
  for (const std::string& n : names) analyser::add_name(set, n);  // again: no second copy
  EXPECT_EQ(set.count, names.size());
  for (const std::string& n : names) {
    std::string copy = n;  // another pointer to the same bytes
    EXPECT_TRUE(analyser::has_name(set, copy)) << n;
  }
  for (const char* other : {"name", "name1000", "name01", "ame1", ""})
    EXPECT_FALSE(analyser::has_name(set, other)) << other;
  analyser::clear_names(set);
  EXPECT_EQ(set.count, 0u);
  EXPECT_FALSE(analyser::has_name(set, names[0]));
}

}  // namespace
