// The compact physical data file of a run with /MANY: each name stored
// once, the trees read back as written and written again byte for byte,
// every cut and every changed byte found, and a tree that does not fit
// its fields written in the record-per-name layout instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_files/compact.h"
#include "data_files/data_files.h"
#include "data_files/data_files_fixture.h"
#include "test_support.h"
#include "threads/worker_threads.h"
#include "trees/index_table.h"

namespace {

using data_files_testing::DataFiles;
using data_files_testing::read_back;
using testing_support::describe;
using testing_support::read_file;

class CompactFiles : public DataFiles {
 protected:
  void SetUp() override {
    DataFiles::SetUp();
    set.many = true;
  }
  // Where the first record's tag lies in a file of the fixture's set:
  // after N, the slots of 8 bytes ("three.c" and its zero) and "main".
  static constexpr size_t TAG_AT = 2 + 3 * 8 + 2 + 5 + analyser::SPARE_TAG;
};

size_t occurrences(const std::string& bytes, const std::string& word) {
  size_t count = 0;
  for (size_t at = bytes.find(word); at != std::string::npos; at = bytes.find(word, at + 1))
    ++count;
  return count;
}

TEST_F(CompactFiles, RoundTripIsByteForByteStable) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  const std::string bytes = read_file("p.dtp");
  EXPECT_EQ(bytes.substr(TAG_AT, 2), "VC");
  EXPECT_EQ(read_file("p.dtl").substr(TAG_AT, 2), "VL") << "the Logical Tree keeps its layout";
  // "parse" is named by three records and stored once; "main" twice: in
  // the record before the body and in the name text.
  EXPECT_EQ(occurrences(bytes, std::string("parse\0", 6)), 1u);
  EXPECT_EQ(occurrences(bytes, std::string("main\0", 5)), 2u);
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("p.dtp", analyser::WhichTree::PHYSICAL, facts));
  EXPECT_TRUE(facts.many);
  EXPECT_TRUE(facts.has_source_facts);
  EXPECT_EQ(facts.first_name, "main");
  EXPECT_FALSE(analyser::data_file_is_sound("p.dtp", analyser::WhichTree::LOGICAL, facts));
  analyser::TreeLists back;
  analyser::SourceSet names;
  names.many = true;
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("p", back, names, table));
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  // Written again from the reloaded tree, and by one worker or several:
  // the same bytes.
  back.source_facts = lists.source_facts;
  for (int workers : {1, 4}) {
    analyser::set_worker_limit(workers);
    ASSERT_TRUE(
        analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names).ok());
    EXPECT_EQ(read_file("q.dtp"), bytes) << workers;
  }
  analyser::set_worker_limit(0);
}

TEST_F(CompactFiles, EveryCutAndEveryChangedByteIsFound) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  const std::string good = read_file("p.dtp");
  analyser::StoredFacts facts;
  auto sound = [&](const std::string& bytes) {
    testing_support::write_file("bad.dtp", bytes);
    return analyser::data_file_is_sound("bad.dtp", analyser::WhichTree::PHYSICAL, facts);
  };
  ASSERT_TRUE(sound(good));
  for (size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(sound(good.substr(0, size))) << size;
  EXPECT_FALSE(sound(good + std::string(1, '\0'))) << "a byte more";
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    EXPECT_FALSE(sound(bad)) << "byte " << at;
  }
}

// A level that the compact record cannot hold keeps the whole file in the
// record-per-name layout, wide slots and all, and it reads back so.
TEST_F(CompactFiles, ATreeThatDoesNotFitKeepsTheRecordPerNameLayout) {
  lists.physical_head->next->level = 300;
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  EXPECT_EQ(read_file("p.dtp").substr(TAG_AT, 2), "VL");
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("p", back, names, table));
  EXPECT_EQ(back.physical_head->next->level, 300);
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
}

}  // namespace
