// The data files: a write and a reload give the same entries and names, the
// bytes as laid out on disk, long line numbers and names, damaged files
// refused, the stored switches and marks. The writer's temporaries and
// failures are in writer_test.cc, files of some megabytes in
// large_files_test.cc.
#include "data_files/data_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "trees/index_table.h"
#include "data_files/data_files_fixture.h"
#include "test_support.h"

namespace {

using data_files_testing::DataFiles;
using data_files_testing::PROGRAM;
using data_files_testing::read_back;
using data_files_testing::record_offsets;
using data_files_testing::without_tags;

using testing_support::describe;
using testing_support::read_file;

TEST_F(DataFiles, RoundTripKeepsEntriesAndNames) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  analyser::TreeLists back;
  analyser::SourceSet names;
  names.count = 3;
  names.names.text = {"three.c", "one.c", "two.c"};  // another order: the stored wins
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("p", back, names, table));
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  EXPECT_STREQ(names.names[0], "one.c");
  EXPECT_STREQ(names.names[2], "three.c");
  // Defined names are shared with the Physical Tree, others are copies.
  for (auto* node = back.logical_head; node; node = node->next) {
    auto* defn = analyser::find_definition(node->name, table);
    if (defn) {
      EXPECT_EQ(node->name, defn->name);
    }
  }
  // Writing the reloaded trees again gives the same bytes.
  // (with the sources' facts of the reading they were made from)
  back.source_facts = lists.source_facts;
  ASSERT_TRUE(analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names).ok());
  EXPECT_EQ(read_file("q.dtp"), read_file("p.dtp"));
}

// With /MANY the name slots are as wide as the longest name needs, for any
// number of names; the checker finds the width and the switches, and the
// trees read back as written.
TEST_F(DataFiles, WideNameSlots) {
  struct {
    std::vector<std::string> extra;  // names after the three of the fixture
    size_t width;
  } cases[] = {
      {{}, 8},                                      // "three.c" and its zero
      {{std::string(200, 'd') + "/x.c"}, 205},      // one long name
      {std::vector<std::string>(40, "many.c"), 8},  // more than 20 names
  };
  for (const auto& c : cases) {
    analyser::SourceSet wide = set;
    wide.many = true;
    wide.no_recursion_check = true;
    for (const std::string& name : c.extra) analyser::add_source_name(wide, name.c_str());
    ASSERT_TRUE(
        analyser::write_data_file("w.dtp", analyser::WhichTree::PHYSICAL, lists, wide).ok());
    ASSERT_TRUE(analyser::write_data_file("w.dtl", analyser::WhichTree::LOGICAL, lists, wide).ok());
    std::string bytes = read_file("w.dtp");
    size_t first = 2 + c.width * static_cast<size_t>(wide.count);
    EXPECT_EQ(bytes.substr(first, 6), std::string("\x04\x00main", 6)) << c.width;
    for (auto tree : {analyser::WhichTree::PHYSICAL, analyser::WhichTree::LOGICAL}) {
      analyser::StoredFacts facts;
      ASSERT_TRUE(analyser::data_file_is_sound(
          tree == analyser::WhichTree::PHYSICAL ? "w.dtp" : "w.dtl", tree, facts));
      EXPECT_TRUE(facts.many);
      EXPECT_TRUE(facts.no_recursion_check);
      EXPECT_FALSE(facts.brief);
      EXPECT_EQ(facts.names.names.text, wide.names.text);
    }
    analyser::TreeLists back;
    analyser::SourceSet names;
    analyser::IndexTable table;
    ASSERT_NO_FATAL_FAILURE(read_back("w", back, names, table));
    EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
    EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
    EXPECT_EQ(names.names.text, wide.names.text);
  }
  // Without /MANY the slots stay 40 bytes wide.
  ASSERT_TRUE(analyser::write_data_file("n.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  EXPECT_EQ(read_file("n.dtp").substr(2 + 3 * 40, 6), std::string("\x04\x00main", 6));
}

TEST_F(DataFiles, Layout) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  std::string bytes = read_file("p.dtp");
  ASSERT_GT(bytes.size(), 122u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x03\x00", 2));
  EXPECT_EQ(bytes.substr(42, 40), std::string("two.c") + std::string(35, '\0'));
  // First record at 2 + 3 * 40: DEFN main, line 1, file 0; the spare
  // bytes hold the tag, the full line number, no marks, the file flag that
  // says the second record carries the sources' digest, and the checksum.
  std::string main_record = std::string("\x04\x00main\x00", 7) +
                            std::string("\x00\x00\x02\x00\x01\x00\x00\x00\x00\x00", 10) +
                            std::string("VL\x01\x00\x00\x00\x00\x20", 8);
  EXPECT_EQ(bytes.substr(122, main_record.size()), main_record);
  EXPECT_NE(bytes.substr(122 + main_record.size(), 4), std::string(4, '\0'));
  main_record += bytes.substr(122 + main_record.size(), 4);
  // Then CALL parse: 5 characters take 2 + 6 + 22 = 30 bytes.
  size_t second = 122 + main_record.size();
  EXPECT_EQ(bytes.substr(second, 8), std::string("\x05\x00parse\x00", 8));
  EXPECT_EQ(bytes.substr(second + 8, 10),
            std::string("\x01\x00\x01\x00\x03\x00\x00\x00\x00\x00", 10));
  EXPECT_EQ(bytes.substr(second + 30, 2), std::string("\x05\x00", 2));
}

TEST(LongSources, LineNumbersPast32767RoundTrip) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"big.c", testing_support::long_program()}}, lists);
  analyser::SourceSet set;
  analyser::add_source_name(set, "big.c");
  ASSERT_TRUE(analyser::write_data_file("big.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("big.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  auto reload = [](analyser::TreeLists& back, analyser::SourceSet& names) {
    analyser::IndexTable table;
    ASSERT_NO_FATAL_FAILURE(read_back("big", back, names, table));
  };
  analyser::TreeLists back;
  analyser::SourceSet names = set;
  reload(back, names);
  EXPECT_EQ(describe(back.physical_head),
            (std::vector<std::string>{"DEFN main 1 0", "CALL early 3 1", "CALL late 33000 1",
                                      "DEFN late 39998 0"}));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  // Without the tag (a file written elsewhere) the 16-bit field is the line.
  for (const char* name : {"big.dtp", "big.dtl"}) {
    std::string bytes = read_file(name);
    for (size_t at : record_offsets(bytes))
      bytes.replace(at + analyser::SPARE_TAG, 12, std::string(12, '\0'));
    testing_support::write_file(name, bytes);
  }
  analyser::TreeLists plain;
  reload(plain, names);
  EXPECT_EQ(describe(plain.physical_head),
            (std::vector<std::string>{"DEFN main 1 0", "CALL early 3 1", "CALL late -32536 1",
                                      "DEFN late -25538 0"}));
  // A tag whose number disagrees with the field is damage.
  std::string bytes = read_file("big.dtp");
  size_t first = record_offsets(bytes)[0];
  bytes.replace(first + analyser::SPARE_TAG, 6, std::string("VL\x02\x00\x00\x00", 6));
  testing_support::write_file("big.dtp", bytes);
  analyser::StoredFacts facts;
  EXPECT_FALSE(analyser::data_file_is_sound("big.dtp", analyser::WhichTree::PHYSICAL, facts));
}

TEST_F(DataFiles, DamagedFilesAreNotSound) {
  using analyser::WhichTree;
  ASSERT_TRUE(analyser::write_data_file("p.dtp", WhichTree::PHYSICAL, lists, set).ok());
  const std::string tagged = read_file("p.dtp");
  const std::string plain = without_tags(tagged);
  analyser::StoredFacts facts;
  auto sound = [&](const std::string& bytes, WhichTree tree = WhichTree::PHYSICAL) {
    testing_support::write_file("bad.dtp", bytes);
    return analyser::data_file_is_sound("bad.dtp", tree, facts);
  };
  ASSERT_TRUE(sound(tagged));
  EXPECT_TRUE(facts.tagged);
  EXPECT_STREQ(facts.names.names[1], "two.c");
  ASSERT_TRUE(sound(plain));
  EXPECT_FALSE(facts.tagged);
  EXPECT_EQ(facts.records, static_cast<long>(record_offsets(plain).size()));
  struct {
    const char* what;
    size_t offset;
    std::string bytes;
  } damage[] = {
      {"count 0", 0, std::string("\x00\x00", 2)},
      {"count 21", 0, std::string("\x15\x00", 2)},
      {"name slot without its zero byte", 2, std::string(40, 'x')},
      {"name length 256", 122, std::string("\x00\x01", 2)},
      {"name length 33", 122, std::string("\x21\x00", 2)},
      {"name without its zero byte", 128, "n"},
      {"kind 7", 131, std::string("\x07\x00", 2)},
      {"file index 3", 137, std::string("\x03\x00", 2)},
      {"file index -1", 137, std::string("\xff\xff", 2)},
  };
  // Both forms fail on broken structure.
  for (const std::string& good : {tagged, plain})
    for (const auto& d : damage) {
      std::string bad = good;
      bad.replace(d.offset, d.bytes.size(), d.bytes);
      EXPECT_FALSE(sound(bad)) << d.what;
    }
  for (const std::string& good : {tagged, plain}) {
    EXPECT_FALSE(sound(good.substr(0, good.size() - 5))) << "cut inside a record";
    EXPECT_FALSE(sound(good.substr(0, 122))) << "no records";
  }
  // Only the checksum sees a cut at a record boundary, a changed name or
  // level, or the file of the other kind; a file without the tag is
  // checked as before and passes.
  std::vector<size_t> bodies = record_offsets(tagged);
  size_t last = bodies[bodies.size() - 2] + analyser::RECORD_BYTES;  // the last record goes
  std::string renamed = tagged, relevelled = tagged;
  renamed[124] = 'M';         // "Main"
  relevelled[bodies[1]] = 7;  // level of CALL parse
  for (const auto& [what, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"cut at a record boundary", tagged.substr(0, last)},
           {"changed name", renamed},
           {"changed level", relevelled}}) {
    EXPECT_FALSE(sound(bytes)) << what;
    EXPECT_TRUE(sound(without_tags(bytes))) << what;
  }
  EXPECT_FALSE(sound(tagged, WhichTree::LOGICAL)) << "the other kind";
  EXPECT_TRUE(sound(plain, WhichTree::LOGICAL));
  EXPECT_FALSE(analyser::data_file_is_sound("missing.dtp", WhichTree::PHYSICAL, facts));
  // A FIFO is refused at once instead of waiting for a writer.
  ASSERT_EQ(mkfifo("fifo.dtp", 0644), 0);
  EXPECT_FALSE(analyser::data_file_is_sound("fifo.dtp", WhichTree::PHYSICAL, facts));
}

// Names are stored whole: a 60-character name reads back as written; the
// original layout, without the tag, holds no name past 32 characters.
TEST(LongNames, SixtyCharactersRoundTripWhole) {
  testing_support::ScratchDir dir;
  const std::string name(60, 'n');
  ASSERT_EQ(name.size(), 60u);
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"l.c", "int main()\n{\n  " + name + "(1);\n}\n" + name + "(int a)\n{\n  g(a);\n}\n"}},
      lists);
  analyser::SourceSet set;
  analyser::add_source_name(set, "l.c");
  EXPECT_EQ(describe(lists.logical_head),
            (std::vector<std::string>{"DEFN main 1 0", "CALL " + name + " 3 1", "CALL g 7 2"}));
  ASSERT_TRUE(analyser::write_data_file("l.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("l.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("l.dtp", analyser::WhichTree::PHYSICAL, facts));
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("l", back, names, table));
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  EXPECT_EQ(analyser::find_definition(name.c_str(), table)->name, back.logical_head->next->name);
  testing_support::write_file("plain.dtp", without_tags(read_file("l.dtp")));
  EXPECT_FALSE(analyser::data_file_is_sound("plain.dtp", analyser::WhichTree::PHYSICAL, facts));
}

// A reload that cannot be used (here: past the memory budget) deletes the
// pair, so that the next run analyses anew instead of stopping again.
TEST_F(DataFiles, UnusableReloadDeletesThePair) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  auto reload_over_budget = [] {
    analyser::discard_on_fatal("p.dtp", "p.dtl");
    analyser::core().budget_bytes = 40;
    analyser::TreeLists back;
    analyser::SourceSet names;
    analyser::Status read = analyser::read_physical_data_file("p.dtp", back, names);
    EXPECT_EQ(read.kind, analyser::Status::MEMORY);
    if (!read.ok()) analyser::end_with(read);
  };
  EXPECT_EXIT(reload_over_budget(), ::testing::ExitedWithCode(1),
              "^\nCannot allocate any more memory\n  The data files were deleted: the next "
              "run analyses the sources anew.\n$");
  EXPECT_FALSE(testing_support::file_exists("p.dtp"));
  EXPECT_FALSE(testing_support::file_exists("p.dtl"));
}

TEST_F(DataFiles, BriefAndMarksRoundTrip) {
  set.brief = true;
  lists.logical_head->next->body_elsewhere = true;
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("p.dtl", analyser::WhichTree::LOGICAL, facts));
  EXPECT_TRUE(facts.brief);
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("p", back, names, table));
  std::vector<bool> marks;
  for (auto* node = back.logical_head; node; node = node->next)
    marks.push_back(node->body_elsewhere);
  EXPECT_EQ(marks.size(), describe(lists.logical_head).size());
  EXPECT_TRUE(marks.at(1));
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1);
}

// A call through a member and a use of a macro that hides a function
// keep their mark in both trees; the other entries have none.
TEST_F(DataFiles, CallTargetsRoundTrip) {
  lists.physical_head->next->target = analyser::CALLS_MEMBER;
  lists.logical_head->next->target = analyser::CALLS_MACRO;
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::IndexTable table;
  ASSERT_NO_FATAL_FAILURE(read_back("p", back, names, table));
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  EXPECT_NE(describe(back.physical_head).at(1).find(" member"), std::string::npos);
  EXPECT_NE(describe(back.logical_head).at(1).find(" macro"), std::string::npos);
}

// The /REFS switch is a fact of its own beside /BRIEF, and REF entries
// come back as they went.
TEST_F(DataFiles, RefsSwitchAndEntriesRoundTrip) {
  lists.physical_head->next->kind = analyser::REF;
  for (bool refs : {true, false}) {
    set.refs = refs;
    ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
    analyser::StoredFacts facts;
    ASSERT_TRUE(analyser::data_file_is_sound("p.dtp", analyser::WhichTree::PHYSICAL, facts));
    EXPECT_EQ(facts.refs, refs);
    EXPECT_FALSE(facts.brief);
    analyser::TreeLists back;
    analyser::SourceSet names;
    ASSERT_TRUE(analyser::read_physical_data_file("p.dtp", back, names).ok());
    EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  }
}

}  // namespace

namespace {

// The readers give their stops back as values, with the lines the run's
// stop writes: the caller chooses to end the run with them or not.
// A reload decides by the Physical Tree's head alone and reads the Logical
// Tree before the Physical Tree is built (each name then a copy of its
// own); the Physical Tree's reader checks the rest of a file whose head
// alone was checked before it builds from it.
TEST_F(DataFiles, TheLogicalTreeFirstThenThePhysicalTreeCheckedWhole) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  analyser::TreeLists back;
  analyser::SourceSet names;
  ASSERT_TRUE(
      analyser::read_logical_data_file("p.dtl", back, names, analyser::DefinitionHash{}).ok());
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  analyser::StoredFacts head;
  ASSERT_TRUE(analyser::data_file_head_is_sound("p.dtp", head));
  EXPECT_FALSE(head.whole);
  EXPECT_EQ(head.names.count, 3);
  analyser::SourceSet physical_names;
  ASSERT_TRUE(analyser::read_physical_data_file("p.dtp", back, physical_names, &head).ok());
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(head.file, nullptr);
  // Damage past the head (the last record's spare bytes): the head is
  // sound still, and the reader refuses the file.
  std::string bytes = read_file("p.dtp");
  bytes[bytes.size() - 1] ^= 1;
  testing_support::write_file("bad.dtp", bytes);
  ASSERT_TRUE(analyser::data_file_head_is_sound("bad.dtp", head));
  analyser::TreeLists damaged;
  analyser::Status read = analyser::read_physical_data_file("bad.dtp", damaged, names, &head);
  EXPECT_EQ(read.lines, "\nRead failed on physical data file\n");
  EXPECT_EQ(damaged.physical_head, nullptr);
  EXPECT_EQ(head.file, nullptr);
  // What is not a data file at all has no sound head.
  testing_support::write_file("bad.dtp", std::string("\x01\x00", 2) + std::string(40, 'z'));
  EXPECT_FALSE(analyser::data_file_head_is_sound("bad.dtp", head));
}

TEST(DataFileReaders, GiveTheirStopsBack) {
  testing_support::ScratchDir dir;
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::Status missing = analyser::read_physical_data_file("nothing.dtp", back, names);
  EXPECT_EQ(missing.kind, analyser::Status::STOP);
  EXPECT_EQ(missing.lines,
            "\nOpen of physical data file failed\n  nothing.dtp: No such file or directory\n");
  testing_support::write_file("bad.dtl", std::string("\x01\x00", 2) + std::string(40, 'z'));
  analyser::DefinitionHash definitions;
  analyser::Status damaged = analyser::read_logical_data_file("bad.dtl", back, names, definitions);
  EXPECT_EQ(damaged.kind, analyser::Status::STOP);
  EXPECT_EQ(damaged.lines, "\nRead failed on logical data file\n");
  EXPECT_EXIT(analyser::end_with(damaged), ::testing::ExitedWithCode(1),
              "^\nRead failed on logical data file\n$");
}

}  // namespace
