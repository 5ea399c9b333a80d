// Change detection as users meet it: runs of the velmor program on real
// files with real stamps.
#include "run/change_detection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "fatal.h"
#include "velmor_runs.h"

namespace {

using testing_support::file_exists;
using testing_support::read_file;
using testing_support::run_velmor;
using testing_support::write_file;

using testing_support::set_date;
using testing_support::wait_past;
using testing_support::write_source;

const std::string RELOADED = "  No C files have changed...\n";
const std::string ANALYSED = "  Creating startup Physical Tree file prog.dtp\n";

class ChangeDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("prog.c", "int main()\n{\n  helper();\n}\n");
    write_file("util.c", "helper()\n{\n  helper();\n}\n");
    wait_past({"prog.c", "util.c"});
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
  EXPECT_NE(second.out.find(RELOADED + "     loading prog.dtp Physical Tree: total core used = "),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("\n     loading prog.dtl Logical Tree: total core used = "),
            std::string::npos);
  EXPECT_TRUE(analysed({"util.c", "prog.c"}));  // another order: another program
  EXPECT_FALSE(analysed({"util.c", "prog.c"}));
  write_source("util.c", read_file("util.c"));  // saved again
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
  // Dated back, it has still been touched since the trees were made (its
  // change time says so): analysed once more, then reloaded.
  set_date("util.c", -100);
  wait_past({"util.c"});
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
}

// A compact data file (the Physical Tree of a run with /MANY) cut short is
// not trusted: its head says so, and the run analyses anew and writes the
// same sound file again. A byte changed past the head shows when the tree
// is built (here by an export): the pair is deleted, and the next run
// analyses anew.
TEST_F(ChangeDetection, DamagedCompactFileIsAnalysedAnew) {
  const std::vector<std::string> run = {"/MANY", "prog.c", "util.c"};
  EXPECT_TRUE(analysed(run));
  const std::string good = read_file("prog.dtp");
  write_file("prog.dtp", good.substr(0, good.size() - 1));
  EXPECT_TRUE(analysed(run));
  EXPECT_EQ(read_file("prog.dtp"), good);
  EXPECT_FALSE(analysed(run));
  std::string changed = good;
  changed[good.size() - 3] ^= 1;  // a letter of the last name
  write_file("prog.dtp", changed);
  auto r = run_velmor({"--export", "json", "/MANY", "prog.c", "util.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with(std::string("\nRead failed on physical data file\n") +
                              analyser::ANALYSE_ANEW_MESSAGE))
      << r.err;
  EXPECT_TRUE(analysed(run));
  EXPECT_EQ(read_file("prog.dtp"), good);
  EXPECT_FALSE(analysed(run));
}

// Dates can be copied (cp -p, tar, rsync -t, touch -d); sizes and change
// times cannot: a source edited and dated back, or data files dated in
// the future, are analysed anew.
TEST_F(ChangeDetection, CopiedDatesDoNotHideAChange) {
  struct stat before;
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  ASSERT_EQ(stat("util.c", &before), 0);
  write_file("util.c", "helper()\n{\n  helper(); helper();\n}\n");
  struct timespec back[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "util.c", back, 0), 0);
  wait_past({"util.c"});
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
  // The same size, the data files dated far ahead: the change time shows
  // (the clock is past the last change, so this one's time differs).
  ASSERT_EQ(stat("util.c", &before), 0);
  write_file("util.c", "helper()\n{\n  helper(); helpex();\n}\n");
  back[0] = before.st_atim;
  back[1] = before.st_mtim;
  ASSERT_EQ(utimensat(AT_FDCWD, "util.c", back, 0), 0);
  set_date("prog.dtp", 100000);
  set_date("prog.dtl", 100000);
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

TEST_F(ChangeDetection, AnotherListAnalyses) {
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  EXPECT_TRUE(analysed({"./prog.c", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c", "util.c"}));
  // A repeated name does not stand in for a missing one.
  EXPECT_TRUE(analysed({"prog.c", "prog.c", "util.c"}));
  write_source("other.c", "x()\n{\n}\n");
  EXPECT_TRUE(analysed({"prog.c", "other.c", "util.c"}));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

// Which main() is the root follows the order of the files: putting the
// real one first after a run gives its tree, not the stored one.
TEST_F(ChangeDetection, ReorderingAnalysesAnew) {
  write_source("gen.c", "int main()\n{\n  make_table();\n}\nmake_table()\n{\n}\n");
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
  EXPECT_NE(
      r.out.find("\"logical\": [\n  {\"level\":0,\"kind\":\"defn\",\"name\":\"main\","
                 "\"file\":0,\"line\":1},\n  {\"level\":1,\"kind\":\"call\",\"name\":\"helper\""),
      std::string::npos)
      << r.out;
}

// velmor deletes no file it did not write: what stands under a source's
// data file names and is not a sound pair of its own (a lone half, a
// user's files, a FIFO) is passed over and left as it was; only the pair a
// run writes is replaced.
TEST_F(ChangeDetection, FilesThatAreNotItsOwnPairStay) {
  write_source("lexer.c", "lex()\n{\n}\n");
  write_source("report.c", "out()\n{\n}\n");
  write_file("lexer.dtl", "a user's notes");
  write_file("report.dtp", "a user's report");
  write_file("report.dtl", "and its log");
  ASSERT_EQ(mkfifo("util.dtp", 0644), 0);
  write_file("util.dtl", "stale");
  const std::vector<std::string> args = {"util.c", "lexer.c", "report.c", "prog.c"};
  auto stays = [] {
    struct stat st;
    EXPECT_TRUE(stat("util.dtp", &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_EQ(read_file("util.dtl"), "stale");
    EXPECT_EQ(read_file("lexer.dtl"), "a user's notes");
    EXPECT_EQ(read_file("report.dtp"), "a user's report");
    EXPECT_EQ(read_file("report.dtl"), "and its log");
  };
  EXPECT_TRUE(analysed(args));
  stays();
  EXPECT_FALSE(analysed(args));
  stays();
  // A damaged half of its own pair: passed over, then replaced.
  std::string logical = testing_support::read_file("prog.dtl");
  logical[logical.size() - 1] ^= 1;
  write_file("prog.dtl", logical);
  EXPECT_TRUE(analysed(args));
  EXPECT_FALSE(analysed(args));
  write_file("prog.dtp", std::string("\x01\x00", 2) + std::string(40, 'z'));
  EXPECT_TRUE(analysed(args));
  EXPECT_FALSE(analysed(args));
  stays();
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

// A Physical Tree's file damaged past its head: the reload decides by its
// head alone, so a run that reloads and ends never sees the damage; a run
// that builds the tree (an export, the viewer once its first screen is up)
// stops with the read message and deletes the pair, and the next run
// analyses anew.
TEST_F(ChangeDetection, DamagePastThePhysicalHeadShowsWhenTheTreeIsBuilt) {
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  std::string physical = testing_support::read_file("prog.dtp");
  physical[physical.size() - 1] ^= 1;
  write_file("prog.dtp", physical);
  EXPECT_FALSE(analysed({"prog.c", "util.c"}));
  auto r = run_velmor({"--export", "json", "prog.c", "util.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with(std::string("\nRead failed on physical data file\n") +
                              analyser::ANALYSE_ANEW_MESSAGE))
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(file_exists("prog.dtp"));
  EXPECT_FALSE(file_exists("prog.dtl"));
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
}

// Sound files that cannot be used are deleted, and the message says so,
// once the run builds the tree that shows it.
TEST_F(ChangeDetection, UnusableDataFilesAreDeleted) {
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"prog.c", "int main()\n{\n  helper();\n}\n"}, {"util.c", "helper()\n{\n}\n"}}, lists);
  for (auto* e = lists.physical_head; e; e = e->next)
    if (std::string(e->name) == "main") e->name = "mane";
  analyser::SourceSet set;
  analyser::add_source_name(set, "prog.c");
  analyser::add_source_name(set, "util.c");
  wait_past({"prog.c", "util.c"});
  ASSERT_TRUE(
      analyser::write_data_file("prog.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_TRUE(analyser::write_data_file("prog.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
  // A run that only reloads and ends never builds the Physical Tree, so it
  // cannot know; an export builds it and finds no main() there.
  auto reloaded = run_velmor({"prog.c", "util.c"});
  EXPECT_EQ(reloaded.status, 0) << reloaded.err;
  EXPECT_TRUE(file_exists("prog.dtp"));
  auto r = run_velmor({"--export", "json", "prog.c", "util.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.err.ends_with(std::string("\nUnable to find main()\n") + analyser::ANALYSE_ANEW_MESSAGE))
      << r.err;
  EXPECT_EQ(r.out, "");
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
  // (the program's path quoted: the build may lie under a folder with a blank)
  std::string command = "'" + std::string(VELMOR_BINARY) + "' prog.c util.c >/dev/full 2>/dev/null";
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

// What a run did: "analysed STEM" or "reloaded STEM", or its error.
std::string outcome(const std::vector<std::string>& args) {
  auto r = run_velmor(args);
  if (r.status != 0) return r.err;
  const std::string created = "  Creating startup Physical Tree file ";
  const std::string loading = "     loading ";
  size_t at = r.out.find(created);
  if (at != std::string::npos) {
    at += created.size();
    return "analysed " + r.out.substr(at, r.out.find(".dtp", at) - at);
  }
  at = r.out.find(loading);
  if (at != std::string::npos && r.out.find(RELOADED) != std::string::npos) {
    at += loading.size();
    return "reloaded " + r.out.substr(at, r.out.find(".dtp", at) - at);
  }
  return r.out;
}

// The switches that change the tree are stored: a run with another setting
// of any of them analyses anew, the same setting reloads.
TEST_F(ChangeDetection, ChangingASwitchAnalysesAnew) {
  write_source("util.c", "helper()\n{\n}\n");  // /NORECUR then ends
  struct {
    std::vector<std::string> args;
    std::string outcome;
  } runs[] = {
      {{"prog.c", "util.c"}, "analysed prog"},
      {{"prog.c", "util.c", "/NORECUR"}, "analysed prog"},
      {{"/NORECUR", "prog.c", "util.c"}, "reloaded prog"},
      {{"prog.c", "util.c"}, "analysed prog"},
      {{"prog.c", "util.c", "/MANY"}, "analysed prog"},
      {{"/MANY", "prog.c", "util.c"}, "reloaded prog"},
      {{"prog.c", "util.c"}, "analysed prog"},
      {{"prog.c", "util.c", "/ROOT=main"}, "analysed prog"},
      {{"prog.c", "util.c", "/ROOT=main"}, "reloaded prog"},
      {{"prog.c", "util.c", "/ROOT=helper"}, "analysed util"},
      {{"prog.c", "util.c", "/ROOT=helper"}, "reloaded util"},
      {{"prog.c", "util.c", "/ROOT=main", "/MANY", "/NORECUR", "/BRIEF"}, "analysed prog"},
      {{"prog.c", "util.c", "/ROOT=main", "/MANY", "/NORECUR", "/BRIEF"}, "reloaded prog"},
      {{"prog.c", "util.c", "/ROOT=main", "/MANY", "/BRIEF"}, "analysed prog"},
      {{"prog.c", "util.c"}, "analysed prog"},
      {{"prog.c", "util.c"}, "reloaded prog"},
  };
  for (const auto& run : runs) {
    std::string shown;
    for (const auto& a : run.args) shown += a + " ";
    EXPECT_EQ(outcome(run.args), run.outcome) << shown;
  }
}

// A library has no main(): /ROOT= names the function to grow the tree
// from; the data files are named after its file; a name that no source
// defines ends the run as a missing main() does.
TEST_F(ChangeDetection, RootOfALibrary) {
  write_file("z_inflate.c", "int inflate()\n{\n  fill_window();\n}\n");
  write_file("z_deflate.c",
             "int deflate()\n{\n  fill_window();\n  flush();\n}\n"
             "fill_window()\n{\n  read_buf();\n}\n");
  wait_past({"z_inflate.c", "z_deflate.c"});
  struct {
    std::vector<std::string> args;
    std::string outcome;
  } runs[] = {
      {{"z_inflate.c", "z_deflate.c"}, "\nUnable to find main()\n"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=deflate"}, "analysed z_deflate"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=deflate"}, "reloaded z_deflate"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=inflate"}, "analysed z_inflate"},
      // The first pair found (z_inflate's) is of another root: passed over
      // and kept, as z_deflate's was by the run before.
      {{"z_inflate.c", "z_deflate.c", "/ROOT=deflate"}, "reloaded z_deflate"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=inflate"}, "reloaded z_inflate"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=read_buf"}, "\nUnable to find read_buf()\n"},
      {{"z_inflate.c", "z_deflate.c", "/ROOT=nosuch"}, "\nUnable to find nosuch()\n"},
  };
  for (const auto& run : runs) EXPECT_EQ(outcome(run.args), run.outcome) << run.args.back();
  // The tree as analysed and as reloaded begins with the root.
  for (int i = 0; i < 2; ++i) {
    auto r = run_velmor({"--export", "json", "z_inflate.c", "z_deflate.c", "/ROOT=deflate"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "\"logical\": [\n"
            "  {\"level\":0,\"kind\":\"defn\",\"name\":\"deflate\",\"file\":1,\"line\":1},\n"
            "  {\"level\":1,\"kind\":\"call\",\"name\":\"fill_window\",\"file\":1,\"line\":3},\n"
            "  {\"level\":2,\"kind\":\"call\",\"name\":\"read_buf\",\"file\":1,\"line\":8},\n"
            "  {\"level\":1,\"kind\":\"call\",\"name\":\"flush\",\"file\":1,\"line\":4}\n"
            "],"),
        std::string::npos)
        << r.out;
    write_source("z_deflate.c", read_file("z_deflate.c"));  // analyse anew the second time
  }
  // The call graph greys what the root does not reach.
  auto dot = run_velmor({"--export", "dot", "z_inflate.c", "z_deflate.c", "/ROOT=deflate"});
  ASSERT_EQ(dot.status, 0) << dot.err;
  std::string inflate = dot.out.substr(dot.out.find("\"inflate"));
  std::string deflate = dot.out.substr(dot.out.find("\"deflate"));
  EXPECT_NE(inflate.substr(0, inflate.find('\n')).find("gray60"), std::string::npos) << dot.out;
  EXPECT_EQ(deflate.substr(0, deflate.find('\n')).find("gray60"), std::string::npos) << dot.out;
}

// Which function is the root, one rule for the analysis, the reload, the
// viewer and the export: the first definition named exactly main (or the
// /ROOT= name) in source order; /ROOT=FILE:NAME takes the one in FILE.
TEST_F(ChangeDetection, TheRootIsTheFirstDefinitionOfItsExactName) {
  write_source("a.c", "int Main()\n{\n  main();\n}\nstatic void start()\n{\n  a1();\n}\n");
  write_source("b.c", "int main()\n{\n  g();\n}\nstatic void start()\n{\n  b1();\n}\n");
  write_source("c.c", "int MAIN()\n{\n}\n");
  struct {
    std::vector<std::string> args;
    std::string outcome;
  } runs[] = {
      {{"a.c", "b.c"}, "analysed b"},
      {{"a.c", "b.c"}, "reloaded b"},
      {{"c.c"}, "\nUnable to find main()\n"},
      {{"a.c", "b.c", "/ROOT=start"}, "analysed a"},
      {{"a.c", "b.c", "/ROOT=b.c:start"}, "analysed b"},
      {{"a.c", "b.c", "/ROOT=b.c:start"}, "reloaded b"},
      {{"a.c", "b.c", "/ROOT=start"}, "reloaded a"},
      {{"a.c", "b.c", "/ROOT=a.c:start"}, "analysed a"},
      {{"a.c", "b.c", "/ROOT=c.c:start"}, "\nUnable to find start() in c.c\n"},
      {{"a.c", "b.c", "/ROOT=./b.c:start"}, "\nUnable to find start() in ./b.c\n"},
  };
  for (const auto& run : runs) {
    std::string shown;
    for (const auto& a : run.args) shown += a + " ";
    EXPECT_EQ(outcome(run.args), run.outcome) << shown;
  }
  // The export's tree and its reach are the same root's.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.c", "b.c"}, {"a.c", "b.c", "/ROOT=b.c:start"}}) {
    std::vector<std::string> exported = {"--export", "json"};
    exported.insert(exported.end(), args.begin(), args.end());
    auto r = run_velmor(exported);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string root = args.size() == 2 ? "main" : "start";
    EXPECT_NE(r.out.find("\"logical\": [\n  {\"level\":0,\"kind\":\"defn\",\"name\":\"" + root +
                         "\",\"file\":1,"),
              std::string::npos)
        << r.out;
  }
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
  bool unchanged = true;
  EXPECT_TRUE(analyser::sources_unchanged(set, {"prog.dtp", "prog.dtl", {}, {}}, unchanged).ok());
  EXPECT_FALSE(unchanged);
  EXPECT_TRUE(analysed({"prog.c", "util.c"}));
  std::remove("prog.dtl");
  unchanged = true;
  EXPECT_TRUE(analyser::sources_unchanged(set, {"prog.dtp", "prog.dtl", {}, {}}, unchanged).ok());
  EXPECT_FALSE(unchanged);
}

// Many sources are looked at side by side, and still the first in their
// order that is gone or changed decides, as on one processor.
TEST(SourcesUnchanged, TheFirstSourceInOrderDecides) {
  testing_support::ScratchDir dir;
  analyser::SourceSet set;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("s" + std::to_string(i) + ".c");
  for (const std::string& n : names) {
    write_file(n, "f()\n{\n}\n");
    analyser::add_source_name(set, n.c_str());
  }
  for (const char* data : {"p.dtp", "p.dtl"}) {
    write_file(data, "x");
    set_date(data, 100);
  }
  const analyser::DataFileNames pair{"p.dtp", "p.dtl", {}, {}};
  bool unchanged = false;
  EXPECT_TRUE(analyser::sources_unchanged(set, pair, unchanged).ok());
  EXPECT_TRUE(unchanged);
  // A changed source before a missing one: analyse, no stop.
  set_date(names[400], 200);
  std::remove(names[2600].c_str());
  EXPECT_TRUE(analyser::sources_unchanged(set, pair, unchanged).ok());
  EXPECT_FALSE(unchanged);
  // A missing source before a changed one: the stop names it.
  std::remove(names[100].c_str());
  analyser::Status stop = analyser::sources_unchanged(set, pair, unchanged);
  EXPECT_FALSE(stop.ok());
  EXPECT_NE(stop.lines.find("s100.c: No such file or directory"), std::string::npos) << stop.lines;
}

TEST(Stamps, OrderIsSecondsThenNanoseconds) {
  using analyser::Stamp;
  EXPECT_TRUE((Stamp{1, 999} < Stamp{2, 0}));
  EXPECT_TRUE((Stamp{2, 1} < Stamp{2, 2}));
  EXPECT_FALSE((Stamp{2, 2} < Stamp{2, 2}));
}

}  // namespace
