// Change detection as users meet it: runs of the velmor program on real
// files with real stamps.
#include "change_detection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "data_files.h"
#include "fatal.h"
#include "test_support.h"

namespace {

using testing_support::file_exists;
using testing_support::run_velmor;
using testing_support::write_file;

// Sets a file's modification time `seconds` from now.
void set_age(const std::string& name, int seconds) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {now, now};
  times[1].tv_sec += seconds;
  utimensat(AT_FDCWD, name.c_str(), times, 0);
}

const std::string RELOADED = "  No C files have changed...\n";
const std::string ANALYSED = "  Creating startup Physical Tree file prog.dtp\n";

class ChangeDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("prog.c", "int main()\n{\n  helper();\n}\n");
    write_file("util.c", "helper()\n{\n  helper();\n}\n");
    set_age("prog.c", -100);
    set_age("util.c", -100);
  }
  bool analysed(const std::vector<std::string>& args) {
    auto r = run_velmor(args);
    EXPECT_EQ(r.status, 0) << r.err;
    bool analysis = r.out.find(ANALYSED) != std::string::npos;
    bool reload = r.out.find(RELOADED) != std::string::npos;
    EXPECT_NE(analysis, reload) << r.out;
    return analysis;
  }
  testing_support::ScratchDir dir;
};

TEST_F(ChangeDetection, AnalyseThenReloadUntilASourceChanges) {
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_TRUE(file_exists("prog.dtp"));
  EXPECT_TRUE(file_exists("prog.dtl"));
  auto second = run_velmor({"prog.c", "util.c"});
  EXPECT_NE(second.out.find(RELOADED +
                            "     loading prog.dtp Physical Tree: total core used = "),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("\n     loading prog.dtl Logical Tree: total core used = "),
            std::string::npos);
  EXPECT_TRUE(analysed({"util.c", "prog.c"}));  // another order: another program
  EXPECT_FALSE(analysed({"util.c", "prog.c"}));
  set_age("util.c", 100);  // saved again (and newer than any data file)
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  set_age("util.c", -100);
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
}

TEST_F(ChangeDetection, AnotherListAnalyses) {
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_TRUE(analysed({"./prog.c", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c", "util.c"}));
  // A repeated name does not stand in for a missing one.
  EXPECT_TRUE(analysed({"prog.c", "prog.c", "util.c"}));
  write_file("other.c", "x()\n{\n}\n");
  set_age("other.c", -100);
  EXPECT_TRUE(analysed({"prog.c", "other.c", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

// Which main() is the root follows the order of the files: putting the
// real one first after a run gives its tree, not the stored one.
TEST_F(ChangeDetection, ReorderingAnalysesAnew) {
  write_file("gen.c", "int main()\n{\n  make_table();\n}\nmake_table()\n{\n}\n");
  set_age("gen.c", -100);
  struct {
    std::vector<std::string> args;
    std::string report;  // the line that says what was done
  } runs[] = {
      {{"gen.c", "prog.c", "util.c"}, "  Creating startup Physical Tree file gen.dtp\n"},
      {{"prog.c", "gen.c", "util.c"}, "  Creating startup Physical Tree file prog.dtp\n"},
      {{"prog.c", "gen.c", "util.c"}, "     loading prog.dtp Physical Tree"},
      {{"prog.c", "util.c", "gen.c"}, "  Creating startup Physical Tree file prog.dtp\n"},
      {{"gen.c", "prog.c", "util.c"}, "     loading gen.dtp Physical Tree"},
  };
  for (const auto& run : runs) {
    auto r = run_velmor(run.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(run.report), std::string::npos) << run.args[0] << r.out;
  }
  // The export names the sources as given, and the tree is the first main's.
  auto r = run_velmor({"--export", "json", "prog.c", "util.c", "gen.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"sources\": [\n  \"prog.c\",\n  \"util.c\",\n  \"gen.c\"\n]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"logical\": [\n  {\"level\":0,\"kind\":\"defn\",\"name\":\"main\","
                       "\"file\":0,\"line\":1},\n  {\"level\":1,\"kind\":\"call\",\"name\":\"helper\""),
            std::string::npos)
      << r.out;
}

TEST_F(ChangeDetection, LoneAndDamagedDataFiles) {
  write_file("util.dtp", "stale");
  EXPECT_TRUE(analysed({"util.c", "prog.c"}));
  EXPECT_FALSE(file_exists("util.dtp"));
  // A damaged logical file: both go and the sources are analysed anew.
  std::string logical = testing_support::read_file("prog.dtl");
  logical[2 + 80 + 2 + 5 + 2] = 9;  // kind of the first record
  write_file("prog.dtl", logical);
  EXPECT_TRUE(analysed({"util.c", "prog.c"}));
  EXPECT_FALSE(analysed({"util.c", "prog.c"}));
  write_file("prog.dtp", std::string("\x01\x00", 2) + std::string(40, 'z'));
  EXPECT_TRUE(analysed({"util.c", "prog.c"}));
}

// The data files carry the time the analysis began reading: a source
// saved from then on (while the analysis runs) is never taken as older.
TEST_F(ChangeDetection, DataFilesCarryTheTimeTheReadingBegan) {
  struct timespec before;
  clock_gettime(CLOCK_REALTIME_COARSE, &before);
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  struct stat physical, logical;
  ASSERT_EQ(stat("prog.dtp", &physical), 0);
  ASSERT_EQ(stat("prog.dtl", &logical), 0);
  analyser::Stamp stamp{physical.st_mtim.tv_sec, physical.st_mtim.tv_nsec};
  EXPECT_FALSE((stamp < analyser::Stamp{logical.st_mtim.tv_sec, logical.st_mtim.tv_nsec}));
  EXPECT_FALSE((analyser::Stamp{logical.st_mtim.tv_sec, logical.st_mtim.tv_nsec} < stamp));
  EXPECT_FALSE((stamp < analyser::Stamp{before.tv_sec, before.tv_nsec}));
  EXPECT_FALSE((analyser::Stamp{physical.st_ctim.tv_sec, physical.st_ctim.tv_nsec} < stamp));
  // util.c saved just as the reading began: analysed anew.
  struct timespec times[2] = {physical.st_mtim, physical.st_mtim};
  utimensat(AT_FDCWD, "util.c", times, 0);
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

// Our files that do not match their checksum, or the pair swapped, are
// analysed anew (and the run after reloads).
TEST_F(ChangeDetection, SwappedOrCutDataFilesAnalyseAnew) {
  auto swap = [] {
    std::rename("prog.dtp", "x");
    std::rename("prog.dtl", "prog.dtp");
    std::rename("x", "prog.dtl");
  };
  auto cut_last_record = [] {
    // The last node is the RECUR helper: 2 + 7 + 22 bytes.
    std::string logical = testing_support::read_file("prog.dtl");
    write_file("prog.dtl", logical.substr(0, logical.size() - 31));
  };
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  for (auto damage : {+swap, +cut_last_record}) {
    damage();
    EXPECT_TRUE(analysed({"prog.c", "util.c"}));
    EXPECT_FALSE(analysed({"prog.c", "util.c"}));
  }
}

// Sound files that cannot be used are deleted, and the message says so.
TEST_F(ChangeDetection, UnusableDataFilesAreDeleted) {
  analyser::TreeLists lists;
  testing_support::analyse_files({{"prog.c", "int main()\n{\n  helper();\n}\n"},
                                  {"util.c", "helper()\n{\n}\n"}},
                                 lists);
  for (auto* e = lists.physical_head; e; e = e->next)
    if (std::string(e->name) == "main") e->name = "mane";
  analyser::SourceSet set;
  analyser::add_source_name(set, "prog.c");
  analyser::add_source_name(set, "util.c");
  analyser::write_data_file("prog.dtp", analyser::WhichTree::PHYSICAL, lists, set);
  analyser::write_data_file("prog.dtl", analyser::WhichTree::LOGICAL, lists, set);
  set_age("prog.c", -100);
  set_age("util.c", -100);
  auto r = run_velmor({"prog.c", "util.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("\nUnable to find main()\n") + analyser::ANALYSE_ANEW_MESSAGE);
  EXPECT_FALSE(file_exists("prog.dtp"));
  EXPECT_FALSE(file_exists("prog.dtl"));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

// Nothing named as a file makes velmor wait: FIFOs are refused at once.
TEST_F(ChangeDetection, FifosAreRefused) {
  ASSERT_EQ(mkfifo("pipe.c", 0644), 0);
  auto r = run_velmor({"pipe.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nUnable to open input source file\n  pipe.c: not a regular file\n");
  ASSERT_EQ(mkfifo("prog.dtp", 0644), 0);
  ASSERT_EQ(mkfifo("prog.dtl", 0644), 0);
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
}

TEST_F(ChangeDetection, UnwritableReportFails) {
  std::string command = std::string(VELMOR_BINARY) + " prog.c util.c >/dev/full 2>/dev/null";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Data files remember /BRIEF: a run with the other setting analyses anew.
TEST_F(ChangeDetection, ChangingBriefAnalysesAnew) {
  EXPECT_TRUE(analysed({"prog.c", "util.c", "/BRIEF"}));
  EXPECT_FALSE(analysed({"prog.c", "/BRIEF", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
  write_file("both", "prog.c /NORECUR util.c /BRIEF /BRIEF\n");
  EXPECT_TRUE(analysed({"@both"}));
  EXPECT_FALSE(analysed({"@both"}));
}

// /REFS is remembered on its own: either switch changed analyses anew.
TEST_F(ChangeDetection, ChangingRefsAnalysesAnew) {
  EXPECT_TRUE(analysed({"prog.c", "util.c", "/REFS"}));
  EXPECT_FALSE(analysed({"prog.c", "/REFS", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c", "/REFS", "/BRIEF"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c", "/BRIEF"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  write_file("refs", "/REFS prog.c /REFS util.c /BRIEF /REFS\n");
  EXPECT_TRUE(analysed({"@refs"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c", "/BRIEF", "/REFS"}));
}

TEST_F(ChangeDetection, MissingSourceWithDataFiles) {
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  std::remove("util.c");
  auto r = run_velmor({"prog.c", "util.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\nOpen failed on input file in get_time_date\n  util.c: No such file or directory\n");
}

// Another run in the folder deleted the pair after it was found: analyse.
TEST_F(ChangeDetection, DataFilesThatVanishedMeanAnalyse) {
  analyser::SourceSet set;
  analyser::add_source_name(set, "prog.c");
  EXPECT_FALSE(analyser::sources_unchanged(set, {"prog.dtp", "prog.dtl", {}, {}}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  std::remove("prog.dtl");
  EXPECT_FALSE(analyser::sources_unchanged(set, {"prog.dtp", "prog.dtl", {}, {}}));
}

TEST(Stamps, OrderIsSecondsThenNanoseconds) {
  using analyser::Stamp;
  EXPECT_TRUE((Stamp{1, 999} < Stamp{2, 0}));
  EXPECT_TRUE((Stamp{2, 1} < Stamp{2, 2}));
  EXPECT_FALSE((Stamp{2, 2} < Stamp{2, 2}));
}

}  // namespace
