// The writer of the data files: temporaries left by earlier runs never
// stop a write, a link is replaced rather than written through, and failed
// creates and writes are reported and leave no file behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "data_files/data_files_fixture.h"
#include "test_support.h"

namespace {

using data_files_testing::DataFiles;
using testing_support::read_file;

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
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  EXPECT_TRUE(temporaries("p.dtp").empty());
  ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
  std::string before = read_file("p.dtp");
  std::remove("p.dtp");
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  EXPECT_EQ(read_file("p.dtp"), before);
  EXPECT_EQ(temporaries("p.dtp"), std::vector<std::string>{mine});
}

TEST_F(DataFiles, WritingReplacesLinksNotTheirTargets) {
  testing_support::write_file("target", "keep");
  ASSERT_EQ(symlink("target", "p.dtp"), 0);
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  EXPECT_EQ(read_file("target"), "keep");
  struct stat st;
  ASSERT_EQ(lstat("p.dtp", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(DataFiles, FailedCreateIsReported) {
  // A directory stands where the file must go; the pair's other file goes.
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  ASSERT_EQ(mkdir("p.dtl", 0755), 0);
  analyser::Status failed =
      analyser::write_data_file("p.dtl", analyser::WhichTree::LOGICAL, lists, set, "p.dtp");
  EXPECT_EQ(failed.lines, "\nCreate of logical data file open failed\n  p.dtl: Is a directory\n");
  EXPECT_TRUE(temporaries("p.dtl").empty()) << "temporary file left";
  EXPECT_FALSE(testing_support::file_exists("p.dtp"));
}

TEST_F(DataFiles, FailedWriteIsReportedAndLeavesNoFile) {
  ASSERT_TRUE(analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
  auto write_limited = [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    analyser::Status failed =
        analyser::write_data_file("p.dtp", analyser::WhichTree::PHYSICAL, lists, set);
    if (!failed.ok()) analyser::end_with(failed);
  };
  EXPECT_EXIT(write_limited(), ::testing::ExitedWithCode(1),
              "Create of physical data file open failed\n  p.dtp: File too large\n");
  EXPECT_FALSE(testing_support::file_exists("p.dtp"));
  // The child wrote under its own process id: no temporary of any id stays.
  EXPECT_TRUE(temporaries("p.dtp").empty());
}

}  // namespace
