// The flat name map: the first value of a name kept, misses, names that
// differ only in length or in their last byte, and growth past many names;
// a name's slot by its index; a find that adds what it misses.
#include "name_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameMap, FirstValueKeptAndEveryNameFound) {
  analyser::NameMap<int> map;
  EXPECT_EQ(analyser::name_map_find(map, "main"), nullptr);
  EXPECT_EQ(analyser::name_map_index(map, "main"), -1);
  std::vector<std::string> names = {"a", "ab", "abcdefgh", "abcdefghi", "abcdefgj", ""};
  for (int i = 0; i < 5000; ++i) names.push_back("name_" + std::to_string(i));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(analyser::name_map_add(map, names[i], static_cast<int>(i))) << names[i];
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(analyser::name_map_add(map, names[i], -1)) << names[i];
    const int* value = analyser::name_map_find(map, names[i]);
    ASSERT_NE(value, nullptr) << names[i];
    EXPECT_EQ(*value, static_cast<int>(i));
    int64_t index = analyser::name_map_index(map, names[i]);
    ASSERT_GE(index, 0) << names[i];
    EXPECT_EQ(&map.slots[static_cast<size_t>(index)].value, value) << names[i];
  }
  EXPECT_EQ(map.count, names.size());
  // A find that adds: the value kept, and a new name added where it would
  // go, past growth.
  for (size_t i = 0; i < names.size(); ++i) {
    bool added = true;
    EXPECT_EQ(analyser::name_map_find_or_add(map, names[i], -1, added), static_cast<int>(i));
    EXPECT_FALSE(added) << names[i];
  }
  std::vector<std::string> more;
  for (int i = 0; i < 5000; ++i) more.push_back("more_" + std::to_string(i));
  for (size_t i = 0; i < more.size(); ++i) {
    bool added = false;
    analyser::name_map_find_or_add(map, more[i], static_cast<int>(i), added) += 1;
    EXPECT_TRUE(added) << more[i];
  }
  for (size_t i = 0; i < more.size(); ++i) {
    const int* value = analyser::name_map_find(map, more[i]);
    ASSERT_NE(value, nullptr) << more[i];
    EXPECT_EQ(*value, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(map.count, names.size() + more.size());
  for (const char* missing : {"abc", "abcdefg", "abcdefghij", "name_5000", "b"}) {
    EXPECT_EQ(analyser::name_map_find(map, missing), nullptr) << missing;
    EXPECT_EQ(analyser::name_map_index(map, missing), -1) << missing;
  }
}

}  // namespace
