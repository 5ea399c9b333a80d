// The flat name map: the first value of a name kept, misses, names that
// differ only in length or in their last byte, and growth past many names.
#include "name_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameMap, FirstValueKeptAndEveryNameFound) {
  analyser::NameMap<int> map;
  EXPECT_EQ(analyser::name_map_find(map, "main"), nullptr);
  std::vector<std::string> names = {"a", "ab", "abcdefgh", "abcdefghi", "abcdefgj", ""};
  for (int i = 0; i < 5000; ++i) names.push_back("name_" + std::to_string(i));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(analyser::name_map_add(map, names[i], static_cast<int>(i))) << names[i];
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(analyser::name_map_add(map, names[i], -1)) << names[i];
    const int* value = analyser::name_map_find(map, names[i]);
    ASSERT_NE(value, nullptr) << names[i];
    EXPECT_EQ(*value, static_cast<int>(i));
  }
  EXPECT_EQ(map.count, names.size());
  for (const char* missing : {"abc", "abcdefg", "abcdefghij", "name_5000", "b"})
    EXPECT_EQ(analyser::name_map_find(map, missing), nullptr) << missing;
}

}  // namespace
