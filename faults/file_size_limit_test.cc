// A file size limit (ulimit -f) below a data file's size: the write fails
// with its message and status 1, and leaves nothing under a data file's
// name, nor a temporary file. The limit is set in this process, so that
// velmor inherits it, and put back after each run.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runs.h"

namespace {

// Runs velmor in `dir` with the file size limit at `bytes`.
faults::Run run_with_file_limit(const std::string& dir, const std::vector<std::string>& args,
                                rlim_t bytes) {
  rlimit before;
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  faults::Run run = faults::run_velmor(dir, args);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  return run;
}

TEST(FileSizeLimit, ADataFileWritePastTheLimitFailsWhole) {
  faults::SourceFiles program = faults::layered_program(2, 4, 8, 30);
  faults::ScratchDir dir{faults::STAY_OUT};
  std::vector<std::string> names = faults::write_sources(dir.path, program);
  faults::Run clean = faults::run_velmor(dir.path, names);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const size_t physical = faults::read_file(dir.path + "/g0.dtp").size();
  const size_t logical = faults::read_file(dir.path + "/g0.dtl").size();
  ASSERT_GT(physical, 8192u);
  ASSERT_GT(logical, physical + 8192);

  struct Case {
    const char* what;
    rlim_t limit;
    const char* message;
  };
  const Case cases[] = {
      {"below the physical data file", physical / 2, "Create of physical data file open failed"},
      {"between the two data files", physical + (logical - physical) / 2,
       "Create of logical data file open failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir.path + "/g0.dtp").c_str());
    std::remove((dir.path + "/g0.dtl").c_str());
    faults::Run run = run_with_file_limit(dir.path, names, c.limit);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(faults::list_dir(dir.path), names);
  }
}

}  // namespace
