// The data files: a write and a reload give the same entries and names, the
// bytes as laid out on disk, long line numbers, damaged files refused, a
// link replaced rather than written through, failed creates and writes
// that leave no file behind, and files of some megabytes, read in pieces,
// giving the same trees and definitions and showing damage anywhere.
#include "data_files.h"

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
#include "index_table.h"
#include "test_support.h"

namespace {

using testing_support::describe;
using testing_support::read_file;

const char* const PROGRAM =
    "int main()\n{\n  parse();\n  parse();\n}\nparse()\n{\n  parse();\n"
    "  lex();\nagain:\n  goto again;\n}\n#define SQR(x) ((x)*(x))\n";

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::analyse_files(
        {{"one.c", PROGRAM}, {"two.c", "lex()\n{\n  printf(\"x\");\n}\n"},
         {"three.c", "unused()\n{\n}\n"}},
        lists);
    for (const char* n : {"one.c", "two.c", "three.c"})
      analyser::add_source_name(set, n);
  }
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  analyser::SourceSet set;
};

TEST_F(DataFiles, RoundTripKeepsEntriesAndNames) {
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set);
  analyser::TreeLists back;
  analyser::SourceSet names;
  names.count = 3;
  names.names.text = {"three.c", "one.c", "two.c"};  // another order: the stored wins
  analyser::read_physical_data_file("p.dtp", back, names);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(back, table));
  analyser::read_logical_data_file("p.dtl", back, names, table);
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
  analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names);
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
      {{}, 8},                                   // "three.c" and its zero
      {{std::string(200, 'd') + "/x.c"}, 205},   // one long name
      {std::vector<std::string>(40, "many.c"), 8},  // more than 20 names
  };
  for (const auto& c : cases) {
    analyser::SourceSet wide = set;
    wide.many = true;
    wide.no_recursion_check = true;
    for (const std::string& name : c.extra) analyser::add_source_name(wide, name.c_str());
    analyser::write_data_file("w.dtp", analyser::WhichTree::PHYSICAL, lists, wide);
    analyser::write_data_file("w.dtl", analyser::WhichTree::LOGICAL, lists, wide);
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
    analyser::read_physical_data_file("w.dtp", back, names);
    analyser::IndexTable table;
    ASSERT_TRUE(analyser::build_index_table(back, table));
    analyser::read_logical_data_file("w.dtl", back, names, table);
    EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
    EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
    EXPECT_EQ(names.names.text, wide.names.text);
  }
  // Without /MANY the slots stay 40 bytes wide.
  analyser::write_data_file("n.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  EXPECT_EQ(read_file("n.dtp").substr(2 + 3 * 40, 6), std::string("\x04\x00main", 6));
}

TEST_F(DataFiles, Layout) {
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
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

// Offsets of the 22-byte records of a data file.
std::vector<size_t> record_offsets(const std::string& bytes) {
  std::vector<size_t> out;
  size_t at = 2 + 40 * static_cast<size_t>(bytes[0]);
  while (at + 2 < bytes.size()) {
    size_t length = static_cast<unsigned char>(bytes[at]);
    at += 2 + length + 1;
    out.push_back(at);
    at += analyser::RECORD_BYTES;
  }
  return out;
}

TEST(LongSources, LineNumbersPast32767RoundTrip) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files({{"big.c", testing_support::long_program()}}, lists);
  analyser::SourceSet set;
  analyser::add_source_name(set, "big.c");
  analyser::write_data_file("big.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("big.dtl", analyser::WhichTree::LOGICAL, lists, set);
  auto reload = [](analyser::TreeLists& back, analyser::SourceSet& names) {
    analyser::read_physical_data_file("big.dtp", back, names);
    analyser::IndexTable table;
    ASSERT_TRUE(analyser::build_index_table(back, table));
    analyser::read_logical_data_file("big.dtl", back, names, table);
  };
  analyser::TreeLists back;
  analyser::SourceSet names = set;
  reload(back, names);
  EXPECT_EQ(describe(back.physical_head),
            (std::vector<std::string>{"DEFN main 1 0", "CALL early 3 1",
                                      "CALL late 33000 1", "DEFN late 39998 0"}));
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
            (std::vector<std::string>{"DEFN main 1 0", "CALL early 3 1",
                                      "CALL late -32536 1", "DEFN late -25538 0"}));
  // A tag whose number disagrees with the field is damage.
  std::string bytes = read_file("big.dtp");
  size_t first = record_offsets(bytes)[0];
  bytes.replace(first + analyser::SPARE_TAG, 6, std::string("VL\x02\x00\x00\x00", 6));
  testing_support::write_file("big.dtp", bytes);
  analyser::StoredFacts facts;
  EXPECT_FALSE(analyser::data_file_is_sound("big.dtp", analyser::WhichTree::PHYSICAL, facts));
}

// The file as a writer without the tag makes it: spare bytes all zero.
std::string without_tags(std::string bytes) {
  for (size_t at : record_offsets(bytes))
    bytes.replace(at + analyser::SPARE_TAG, 12, std::string(12, '\0'));
  return bytes;
}

TEST_F(DataFiles, DamagedFilesAreNotSound) {
  using analyser::WhichTree;
  analyser::write_data_file("p.dtp", WhichTree::PHYSICAL, lists, set);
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
  renamed[124] = 'M';                                     // "Main"
  relevelled[bodies[1]] = 7;                              // level of CALL parse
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
  analyser::write_data_file("l.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("l.dtl", analyser::WhichTree::LOGICAL, lists, set);
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("l.dtp", analyser::WhichTree::PHYSICAL, facts));
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::read_physical_data_file("l.dtp", back, names);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(back, table));
  analyser::read_logical_data_file("l.dtl", back, names, table);
  EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  EXPECT_EQ(describe(back.logical_head), describe(lists.logical_head));
  EXPECT_EQ(analyser::find_definition(name.c_str(), table)->name, back.logical_head->next->name);
  testing_support::write_file("plain.dtp", without_tags(read_file("l.dtp")));
  EXPECT_FALSE(analyser::data_file_is_sound("plain.dtp", analyser::WhichTree::PHYSICAL, facts));
}

// A reload that cannot be used (here: past the memory budget) deletes the
// pair, so that the next run analyses anew instead of stopping again.
TEST_F(DataFiles, UnusableReloadDeletesThePair) {
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set);
  auto reload_over_budget = [] {
    analyser::discard_on_fatal("p.dtp", "p.dtl");
    analyser::core().budget_bytes = 40;
    analyser::TreeLists back;
    analyser::SourceSet names;
    analyser::read_physical_data_file("p.dtp", back, names);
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
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set);
  analyser::StoredFacts facts;
  ASSERT_TRUE(analyser::data_file_is_sound("p.dtl", analyser::WhichTree::LOGICAL, facts));
  EXPECT_TRUE(facts.brief);
  analyser::TreeLists back;
  analyser::SourceSet names;
  analyser::read_physical_data_file("p.dtp", back, names);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(back, table));
  analyser::read_logical_data_file("p.dtl", back, names, table);
  std::vector<bool> marks;
  for (auto* node = back.logical_head; node; node = node->next)
    marks.push_back(node->body_elsewhere);
  EXPECT_EQ(marks.size(), describe(lists.logical_head).size());
  EXPECT_TRUE(marks.at(1));
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1);
}

// The /REFS switch is a fact of its own beside /BRIEF, and REF entries
// come back as they went.
TEST_F(DataFiles, RefsSwitchAndEntriesRoundTrip) {
  lists.physical_head->next->kind = analyser::REF;
  for (bool refs : {true, false}) {
    set.refs = refs;
    analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
    analyser::StoredFacts facts;
    ASSERT_TRUE(analyser::data_file_is_sound("p.dtp", analyser::WhichTree::PHYSICAL, facts));
    EXPECT_EQ(facts.refs, refs);
    EXPECT_FALSE(facts.brief);
    analyser::TreeLists back;
    analyser::SourceSet names;
    analyser::read_physical_data_file("p.dtp", back, names);
    EXPECT_EQ(describe(back.physical_head), describe(lists.physical_head));
  }
}

// The temporary files this writer uses beside `name`, by their names.
std::vector<std::string> temporaries(const std::string& name) {
  std::vector<std::string> out;
  DIR* d = opendir(".");
  while (const dirent* e = readdir(d))
    if (std::string(e->d_name).rfind(name + ".tmp", 0) == 0) out.push_back(e->d_name);
  closedir(d);
  return out;
}

TEST_F(DataFiles, LeftoverTemporaryFilesNeverStopAWrite) {
  // One of a process that has ended, one of this very process id (left by
  // an earlier process that had it), and a directory that cannot go.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string mine = "p.dtp.tmp" + std::to_string(getpid());
  testing_support::write_file("p.dtp.tmp" + std::to_string(gone), "old");
  testing_support::write_file(mine, "old");
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  EXPECT_TRUE(temporaries("p.dtp").empty());
  ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
  std::string before = read_file("p.dtp");
  std::remove("p.dtp");
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  EXPECT_EQ(read_file("p.dtp"), before);
  EXPECT_EQ(temporaries("p.dtp"), std::vector<std::string>{mine});
}

TEST_F(DataFiles, WritingReplacesLinksNotTheirTargets) {
  testing_support::write_file("target", "keep");
  ASSERT_EQ(symlink("target", "p.dtp"), 0);
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  EXPECT_EQ(read_file("target"), "keep");
  struct stat st;
  ASSERT_EQ(lstat("p.dtp", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(DataFiles, FailedCreateIsReported) {
  // A directory stands where the file must go; the pair's other file goes.
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  ASSERT_EQ(mkdir("p.dtl", 0755), 0);
  EXPECT_EXIT(analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL,
                                        lists, set, "p.dtp"),
              ::testing::ExitedWithCode(1),
              "Create of logical data file open failed\n  p.dtl: Is a directory\n");
  EXPECT_TRUE(temporaries("p.dtl").empty()) << "temporary file left";
  EXPECT_FALSE(testing_support::file_exists("p.dtp"));
}

TEST_F(DataFiles, FailedWriteIsReportedAndLeavesNoFile) {
  analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  auto write_limited = [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists,
                              set);
  };
  EXPECT_EXIT(write_limited(),
      ::testing::ExitedWithCode(1),
      "Create of physical data file open failed\n  p.dtp: File too large\n");
  EXPECT_FALSE(testing_support::file_exists("p.dtp"));
  // The child wrote under its own process id: no temporary of any id stays.
  EXPECT_TRUE(temporaries("p.dtp").empty());
}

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
    analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
    analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set);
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
  analyser::read_physical_data_file("p.dtp", back, names, &physical, &definitions);
  analyser::read_logical_data_file("p.dtl", back, names, definitions, &logical);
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
  analyser::write_data_file("q.dtp", analyser::WhichTree::PHYSICAL, back, names);
  analyser::write_data_file("q.dtl", analyser::WhichTree::LOGICAL, back, names);
  EXPECT_EQ(read_file("q.dtp"), read_file("p.dtp"));
  EXPECT_EQ(read_file("q.dtl"), read_file("p.dtl"));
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
