// The time rule of change detection on its own, in process, with the
// data files' clock in the test's hands; and the sources' facts as they
// were read, which the data files keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "run/change_detection.h"
#include "run/driver.h"
#include "source/clock.h"
#include "source/source_facts.h"
#include "test_support.h"

namespace {

using testing_support::set_date;
using testing_support::wait_past;
using testing_support::write_file;

// The stamp of the analysis is what the clock gives, and the sources'
// facts stay as they were read, so only the times decide.
analyser::Stamp clock_reading;
analyser::Stamp set_clock() { return clock_reading; }

analyser::Stamp latest_time(const char* name) {
  struct stat st;
  EXPECT_EQ(stat(name, &st), 0);
  analyser::SourceFacts facts = analyser::facts_of(st);
  return facts.modified < facts.changed ? facts.changed : facts.modified;
}

class TimeRule : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("prog.c", "int main()\n{\n  helper();\n}\n");
    write_file("util.c", "helper()\n{\n}\n");
    wait_past({"prog.c", "util.c"});
    system_clock = analyser::replace_data_files_clock(set_clock);
  }
  void TearDown() override { analyser::replace_data_files_clock(system_clock); }
  // The run's analysis or reload, in process; true when it analysed.
  bool analysed_in_process(analyser::TreeLists& lists) {
    std::vector<std::string> words = {"velmor", "prog.c", "util.c"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    analyser::SourceSet set;
    analyser::RunFiles files;
    std::FILE* report = std::tmpfile();
    bool analysis = analyser::prepare_trees(static_cast<int>(argv.size()), argv.data(), set, lists,
                                            files, report);
    std::fclose(report);
    return analysis;
  }
  // Whether the next run would analyse.
  bool next_run_analyses() {
    analyser::SourceSet set;
    analyser::add_source_name(set, "prog.c");
    analyser::add_source_name(set, "util.c");
    analyser::DataFileNames found;
    bool analyse = false;
    EXPECT_TRUE(analyser::needs_analysis(set, found, analyse).ok());
    return analyse;
  }
  testing_support::ScratchDir dir;
  analyser::ClockReading system_clock = nullptr;
};

// A source's time equal to the stamp cannot be told from a change made
// just after it: analysed anew, for the modification time as for the
// change time; a second later, reloaded.
TEST_F(TimeRule, EqualTimesAnalyseAnew) {
  struct stat st;
  auto analyse_at = [&](analyser::Stamp stamp) {
    clock_reading = stamp;
    analyser::TreeLists lists;
    EXPECT_TRUE(analysed_in_process(lists));
    return next_run_analyses();
  };
  // Changed later than modified: the change time decides.
  set_date("prog.c", -100);
  ASSERT_EQ(stat("prog.c", &st), 0);
  analyser::SourceFacts back = analyser::facts_of(st);
  ASSERT_TRUE(back.modified < back.changed);
  EXPECT_TRUE(analyse_at(back.changed));
  analyser::Stamp later = back.changed;
  later.seconds += 1;
  EXPECT_FALSE(analyse_at(later));
  // Modified "later" than changed: the modification time decides.
  set_date("util.c", 100);
  ASSERT_EQ(stat("util.c", &st), 0);
  analyser::SourceFacts ahead = analyser::facts_of(st);
  ASSERT_TRUE(ahead.changed < ahead.modified);
  EXPECT_TRUE(analyse_at(ahead.modified));
  later = ahead.modified;
  later.seconds += 1;
  EXPECT_FALSE(analyse_at(later));
}

// The stamp is read before the first source is opened: a source saved as
// the clock is read is in the trees, never hidden behind a later stamp.
analyser::Stamp save_then_read() {
  write_file("util.c", "helper()\n{\n  saved();\n}\n");
  analyser::Stamp after = latest_time("util.c");
  after.seconds += 1;
  return after;
}

TEST_F(TimeRule, TheStampIsTakenBeforeTheSourcesAreRead) {
  analyser::replace_data_files_clock(save_then_read);
  analyser::TreeLists lists;
  EXPECT_TRUE(analysed_in_process(lists));
  bool saved = false;
  for (const analyser::TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    saved = saved || std::string(e->name) == "saved";
  EXPECT_TRUE(saved) << "the trees were read before the stamp was taken";
  EXPECT_FALSE(next_run_analyses());
}

}  // namespace

namespace {

// The data files hold each source's facts as it was opened for reading: a
// source replaced by a copy with an old date after it was read (cp -p,
// tar, rsync -t), however late the stamp, is analysed anew.
TEST(SourceFactsOfTheReading, AReplacementAfterTheReadingIsSeen) {
  testing_support::ScratchDir dir;
  write_file("other_new.c", "helper()\n{\n  other();\n}\n");
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"prog.c", "int main()\n{\n  helper();\n}\n"}, {"util.c", "helper()\n{\n  old();\n}\n"}},
      lists);
  struct stat before;
  ASSERT_EQ(stat("util.c", &before), 0);
  std::rename("other_new.c", "util.c");  // new text, the date it had
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "util.c", times, 0), 0);
  analyser::SourceSet set;
  analyser::add_source_name(set, "prog.c");
  analyser::add_source_name(set, "util.c");
  wait_past({"prog.c", "util.c"});
  analyser::Stamp stamp = analyser::data_files_clock();
  ASSERT_TRUE(analyser::write_data_file("prog.dtp", analyser::WhichTree::PHYSICAL, lists, set,
                                        nullptr, &stamp)
                  .ok());
  ASSERT_TRUE(analyser::write_data_file("prog.dtl", analyser::WhichTree::LOGICAL, lists, set,
                                        nullptr, &stamp)
                  .ok());
  analyser::DataFileNames found;
  bool unchanged = false, analyse = false;
  EXPECT_TRUE(analyser::sources_unchanged(set, {"prog.dtp", "prog.dtl", {}, {}}, unchanged).ok());
  EXPECT_TRUE(unchanged);
  EXPECT_TRUE(analyser::needs_analysis(set, found, analyse).ok());
  EXPECT_TRUE(analyse);
  // A source that is gone: the stop with its name, given back.
  std::remove("util.c");
  analyser::Status gone = analyser::needs_analysis(set, found, analyse);
  EXPECT_EQ(gone.lines,
            "\nOpen failed on input file in get_time_date\n  util.c: No such file or directory\n");
}

}  // namespace
