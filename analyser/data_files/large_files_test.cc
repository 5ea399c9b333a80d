// Data files of some megabytes, read in pieces by several workers: the
// same trees and definitions as one reading gives, little of a large file
// held resident while it is checked, and damage anywhere seen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "data_files/data_files_fixture.h"
#include "fatal.h"
#include "trees/index_table.h"
#include "test_support.h"

namespace {

using data_files_testing::record_offsets;
using data_files_testing::without_tags;
using testing_support::describe;
using testing_support::read_file;

// Two files whose data files take some megabytes: main() calls 1,200
// functions of long names alike in their first eight bytes, each calling
// 60 undefined functions of every name length from 1 to 32; the second
// file defines some of the same names again (the index keeps the first).
std::vector<std::pair<std::string, std::string>> large_program() {
  std::string one = "int main()\n{\n";
  for (int i = 0; i < 1200; ++i) one += "  function_number_" + std::to_string(i) + "();\n";
  one += "}\n";
  for (int i = 0; i < 1200; ++i) {
    one += "function_number_" + std::to_string(i) + "()\n{\n";
    for (int k = 0; k < 60; ++k)
      one += "  " + std::string(1 + (i + k) % 32, static_cast<char>('a' + k % 26)) + "();\n";
    one += "}\n";
  }
  std::string two;
  for (int i = 0; i < 1200; i += 7) two += "function_number_" + std::to_string(i) + "()\n{\n}\n";
  return {{"one.c", one}, {"two.c", two}};
}

class LargeDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::analyse_files(large_program(), lists);
    analyser::add_source_name(set, "one.c");
    analyser::add_source_name(set, "two.c");
    ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
    ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  }
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  analyser::SourceSet set;
};

TEST_F(LargeDataFiles, ReadInPiecesTheyGiveTheTreesOfOneReading) {
  ASSERT_GT(read_file("p.dtp").size(), 2u << 20);
  ASSERT_GT(read_file("p.dtl").size(), 2u << 20);
  analyser::StoredFacts physical, logical;
  ASSERT_TRUE(analyser::data_file_is_sound("p.dtp", analyser::WhichTree::PHYSICAL, physical));
  ASSERT_TRUE(analyser::data_file_is_sound("p.dtl", analyser::WhichTree::LOGICAL, logical));
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(physical.runs.size(), 4u);
    EXPECT_GT(logical.runs.size(), 4u);
  }
  // The runs cover every record, in file order.
  for (const analyser::StoredFacts* facts : {&physical, &logical}) {
    long records = 0;
    for (size_t k = 0; k < facts->runs.size(); ++k) {
      records += facts->runs[k].records;
      if (k > 0) {
        EXPECT_GT(facts->runs[k].start, facts->runs[k - 1].start);
      }
    }
    EXPECT_EQ(records, facts->records);
  }
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::DefinitionHash definitions;
  ASSERT_TRUE(
      analyser::read_physical_data_file("p.dtp", back, names, &physical, &definitions).ok());
  ASSERT_TRUE(analyser::read_logical_data_file("p.dtl", back, names, definitions, &logical).ok());
  EXPECT_EQ(physical.file, nullptr) << "the mapping is let go once read";
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  // Linked both ways across the pieces.
  for (analyser::TreeEntry* head : {back.physical_head, back.logical_head}) {
    long forward = 0, backward = 0;
    analyser::TreeEntry* last = nullptr;
    for (analyser::TreeEntry* e = head; e; e = e->next, ++forward) {
      EXPECT_EQ(e->prev, last);
      last = e;
    }
    for (analyser::TreeEntry* e = last; e; e = e->prev) ++backward;
    EXPECT_EQ(forward, backward);
  }
  EXPECT_EQ(back.physical_tail->next, nullptr);
  EXPECT_EQ(back.logical_tail, [&] {
    analyser::TreeEntry* e = back.logical_head;
    while (e->next) e = e->next;
    return e;
  }());
  // The definitions hashed in the same pass answer as the index table made
  // from the tree: the first of same-named ones, and none for the rest.
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(back, table));
  for (auto* e = back.physical_head; e; e = e->next)
    EXPECT_EQ(analyser::find_hashed_definition(definitions, e->name, std::strlen(e->name)),
              analyser::find_definition(e->name, table))
        << e->name;
  analyser::TreeEntry* seventh =
      analyser::find_hashed_definition(definitions, "function_number_7", 17);
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(seventh->file_index, 0);
  // Defined names are shared with the Physical Tree.
  for (auto* node = back.logical_head; node; node = node->next)
    if (auto* defn = analyser::find_definition(node->name, table)) {
      EXPECT_EQ(node->name, defn->name);
    }
  // (with the sources' facts of the reading they were made from)
  back.source_facts = lists.source_facts;
  ASSERT_TRUE(analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names).ok());
  ASSERT_TRUE(analyser::write_data_file("q.dtl", analyser::WhichTree::LOGICAL, back, names).ok());
  EXPECT_EQ(read_file("q.dtp"), read_file("p.dtp"));
  EXPECT_EQ(read_file("q.dtl"), read_file("p.dtl"));
}

// The compact form of the same Physical Tree (a run with /MANY): less than
// half the size, checked and built in pieces, linked both ways across
// them, its definitions hashed as the tree's index finds them, and written
// again byte for byte.
TEST_F(LargeDataFiles, ACompactOneIsReadInPiecesToo) {
  analyser::SourceSet many = set;
  many.many = true;
  ASSERT_TRUE(analyser::write_data_file("m.dtp", analyser::WhichTree::PHYSICAL, lists, many).ok());
  EXPECT_LT(read_file("m.dtp").size() * 2, read_file("p.dtp").size());
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("m.dtp", analyser::WhichTree::PHYSICAL, facts));
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(facts.runs.size(), 1u);
  }
  long records = 0;
  for (const analyser::RecordRun& run : facts.runs) {
    EXPECT_EQ(run.start, static_cast<size_t>(records));
    records += run.records;
  }
  EXPECT_EQ(records, facts.records);
  analyser::TreeLists back;
  analyser::SourceSet names;
  names.many = true;
  analyser::DefinitionHash definitions;
  ASSERT_TRUE(analyser::read_physical_data_file("m.dtp", back, names, &facts, &definitions).ok());
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  long forward = 0, backward = 0;
  for (analyser::TreeEntry* e = back.physical_head; e; e = e->next) ++forward;
  for (analyser::TreeEntry* e = back.physical_tail; e; e = e->prev) ++backward;
  EXPECT_EQ(forward, backward);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(back, table));
  for (auto* e = back.physical_head; e; e = e->next)
    EXPECT_EQ(analyser::find_hashed_definition(definitions, e->name, std::strlen(e->name)),
              analyser::find_definition(e->name, table))
        << e->name;
  back.source_facts = lists.source_facts;
  ASSERT_TRUE(analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names).ok());
  EXPECT_EQ(read_file("q.dtp"), read_file("m.dtp"));
}

// The peak resident size of this process in kilobytes, after setting it
// back to the present size; -1 where the system does not tell.
long peak_kilobytes(bool reset) {
  if (reset) {
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr) return -1;
    std::fputs("5", refs);
    std::fclose(refs);
  }
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atol(line + 6);
  std::fclose(status);
  return peak;
}

// A file without this writer's tag (the original layout) is checked by
// one worker; the pages it has passed go as they go on the tagged path,
// so checking a large one does not hold the whole file resident.
TEST(UntaggedDataFiles, CheckingALargeOneHoldsLittleOfItResident) {
  testing_support::ScratchDir dir;
  std::string file;
  auto le16 = [&file](int v) {
    file += static_cast<char>(v & 0xff);
    file += static_cast<char>((v >> 8) & 0xff);
  };
  le16(1);
  file += std::string("a.c") + std::string(analyser::NAME_SLOT - 3, '\0');
  std::string record;
  {
    std::string saved;
    saved.swap(file);
    le16(8);
    file += "function";
    file += '\0';
    for (int field : {1, static_cast<int>(analyser::CALL), 7, 0, 0}) le16(field);
    file += std::string(12, '\0');
    record.swap(file);
    file.swap(saved);
  }
  const size_t records = (64u << 20) / record.size();
  file.reserve(file.size() + records * record.size());
  for (size_t i = 0; i < records; ++i) file += record;
  testing_support::write_file("old.dtp", file);
  file = std::string();
  analyser::StoredFacts facts;
  long before = peak_kilobytes(true);
  if (before < 0) GTEST_SKIP() << "no peak resident size to read";
  ASSERT_TRUE(analyser::data_file_is_sound("old.dtp", analyser::WhichTree::PHYSICAL, facts));
  EXPECT_FALSE(facts.tagged);
  EXPECT_EQ(facts.records, static_cast<long>(records));
  long grown = peak_kilobytes(false) - before;
  EXPECT_LT(grown, 24 * 1024) << "kilobytes held while checking a 64 MB file";
}

TEST_F(LargeDataFiles, DamageAnywhereIsSeen) {
  using analyser::WhichTree;
  const std::string good = read_file("p.dtl");
  const std::vector<size_t> bodies = record_offsets(good);
  analyser::StoredFacts facts;
  auto sound = [&](const std::string& bytes, WhichTree tree = WhichTree::LOGICAL) {
    testing_support::write_file("bad.dtl", bytes);
    return analyser::data_file_is_sound("bad.dtl", tree, facts);
  };
  ASSERT_TRUE(sound(good));
  for (size_t tenth : {1, 5, 9}) {
    size_t body = bodies[bodies.size() * tenth / 10];
    std::string level = good, kind = good, name = good;
    level[body] = static_cast<char>(level[body] + 1);
    kind.replace(body + 2, 2, std::string("\x09\x00", 2));
    name[body - 2] = '_';  // the last letter of the name
    std::string cut = good.substr(0, body + analyser::RECORD_BYTES);
    EXPECT_FALSE(sound(level)) << "level changed, tenth " << tenth;
    EXPECT_FALSE(sound(kind)) << "kind 9, tenth " << tenth;
    EXPECT_FALSE(sound(name)) << "name changed, tenth " << tenth;
    EXPECT_FALSE(sound(cut)) << "cut at a record boundary, tenth " << tenth;
    EXPECT_TRUE(sound(without_tags(level))) << "checked by structure alone";
    EXPECT_EQ(facts.runs.size(), 1u) << "a file without the tag is read by one worker";
  }
  EXPECT_FALSE(sound(good, WhichTree::PHYSICAL)) << "the other kind";
}

}  // namespace
