// velmor killed (SIGKILL) at random moments while it writes the data files
// of a large program, a few dozen times: a data file under its final name
// is always a whole one, byte for byte what an undisturbed run writes, so a
// later run never reloads a torn or mismatched pair; and that next run,
// reloading or analysing, leaves the right pair.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "program_runs.h"

namespace {

using faults::file_exists;
using faults::read_file;

// True when a name is one of the pair's temporary files.
bool is_temporary(const std::string& name) {
  return name.find(".dtp.tmp") != std::string::npos || name.find(".dtl.tmp") != std::string::npos;
}

// True when `dir` holds a temporary data file (one is being written, or a
// killed run left it).
bool temporary_present(const std::string& dir) {
  for (const std::string& name : faults::list_dir(dir))
    if (is_temporary(name)) return true;
  return false;
}

// Makes every source newer than any data file there, as an edit does.
void touch_sources(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) utimensat(AT_FDCWD, (dir + "/" + name).c_str(), nullptr, 0);
}

TEST(DataFileKill, KilledWritesLeaveNoPairALaterRunTrusts) {
  // About 300,000 Logical Tree nodes: data files of several megabytes.
  faults::SourceFiles program = faults::layered_program(4, 5, 8, 20);

  faults::ScratchDir reference{faults::STAY_OUT};
  std::vector<std::string> names = faults::write_sources(reference.path, program);
  faults::Run clean = faults::run_velmor(reference.path, names);
  ASSERT_TRUE(clean.exited) << clean.err;
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string physical = read_file(reference.path + "/g0.dtp");
  const std::string logical = read_file(reference.path + "/g0.dtl");
  ASSERT_GT(logical.size(), 1000000u);

  faults::ScratchDir work{faults::STAY_OUT};
  faults::write_sources(work.path, program);
  const std::string dtp = work.path + "/g0.dtp", dtl = work.path + "/g0.dtl";
  std::mt19937 random(20261222);
  // Fewer under the sanitizers, where every run is several times slower.
  const int runs = faults::SANITIZED ? 12 : 30;
  int killed_while_writing = 0;
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    // Every third run starts with no pair at all, the others with an
    // out-of-date one (sources edited since).
    if (i % 3 == 0) {
      std::remove(dtp.c_str());
      std::remove(dtl.c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    touch_sources(work.path, names);
    pid_t pid = faults::start_velmor(work.path, names);
    ASSERT_GT(pid, 0);
    if (i % 2 == 0) {
      // Anywhere in the run.
      int delay =
          std::uniform_int_distribution<int>(0, static_cast<int>(clean.seconds * 1e6))(random);
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    } else {
      // Once a data file is being written, a little later.
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!temporary_present(work.path) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
      if (temporary_present(work.path)) ++killed_while_writing;
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(random)));
    }
    kill(pid, SIGKILL);
    faults::finish_velmor(pid);

    // Whatever stands under a final name is whole.
    if (file_exists(dtp)) {
      EXPECT_EQ(faults::same_trees(read_file(dtp)), faults::same_trees(physical)) << "torn .dtp";
    }
    if (file_exists(dtl)) {
      EXPECT_EQ(faults::same_trees(read_file(dtl)), faults::same_trees(logical)) << "torn .dtl";
    }

    // The next run reloads or analyses, and leaves the right pair.
    faults::Run next = faults::run_velmor(work.path, names);
    ASSERT_TRUE(next.exited) << next.err;
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(faults::same_trees(read_file(dtp)), faults::same_trees(physical));
    EXPECT_EQ(faults::same_trees(read_file(dtl)), faults::same_trees(logical));
  }
  // The kills did meet the writes.
  EXPECT_GT(killed_while_writing, runs / 4);
}

}  // namespace
