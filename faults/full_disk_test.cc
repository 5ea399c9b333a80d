// A full file system: velmor analyses in a directory on a small tmpfs that
// has room for the sources but not for a data file (first the physical,
// then the logical one). The write fails with its message and leaves
// nothing under a data file's name, nor a temporary file; once there is
// room, the next run writes the right pair. The tmpfs is mounted in a mount
// namespace of this test's own, so it goes when the test ends; where that
// is not allowed (not root), the test is skipped.
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runs.h"

namespace {

constexpr long PAGE = 4096;

// Pages of the tmpfs that `bytes` of file take.
long pages(size_t bytes) { return static_cast<long>((bytes + PAGE - 1) / PAGE); }

// Mounts a tmpfs over `dir` in a mount namespace of this process's own
// (mounts made private first, so nothing reaches the system's). False when
// not allowed.
bool mount_small_tmpfs(const std::string& dir) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return mount("velmor-full", dir.c_str(), "tmpfs", 0, "size=64m") == 0;
}

// Gives the tmpfs over `dir` a size of `size_pages`; fails the test when
// the remount is refused.
void resize(const std::string& dir, long size_pages) {
  std::string options = "size=" + std::to_string(size_pages * PAGE);
  ASSERT_EQ(mount("velmor-full", dir.c_str(), "tmpfs", MS_REMOUNT, options.c_str()), 0);
}

// Pages in use on the file system of `dir` (-1 when it cannot be asked).
long used_pages(const std::string& dir) {
  struct statvfs st;
  if (statvfs(dir.c_str(), &st) != 0) return -1;
  return static_cast<long>(st.f_blocks - st.f_bfree) * static_cast<long>(st.f_frsize) / PAGE;
}

TEST(FullDisk, DataFileWritesFailWholeAndLeaveNoFile) {
  faults::SourceFiles program = faults::layered_program(2, 4, 8, 30);
  faults::ScratchDir reference{faults::STAY_OUT};
  std::vector<std::string> names = faults::write_sources(reference.path, program);
  faults::Run clean = faults::run_velmor(reference.path, names);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string physical = faults::read_file(reference.path + "/g0.dtp");
  const std::string logical = faults::read_file(reference.path + "/g0.dtl");
  ASSERT_GE(pages(physical.size()), 2);
  ASSERT_GE(pages(logical.size()), 2);

  faults::ScratchDir dir{faults::STAY_OUT};
  if (!mount_small_tmpfs(dir.path)) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  faults::write_sources(dir.path, program);
  const long sources = used_pages(dir.path);
  ASSERT_GT(sources, 0);

  struct Case {
    const char* what;
    long room_pages;  // free pages left beside the sources
    const char* message;
  };
  const Case cases[] = {
      {"no room for the physical data file", pages(physical.size()) / 2,
       "Create of physical data file open failed"},
      {"room for the physical but not the logical data file",
       pages(physical.size()) + pages(logical.size()) / 2,
       "Create of logical data file open failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resize(dir.path, sources + c.room_pages);
    faults::Run run = faults::run_velmor(dir.path, names);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Only the sources are left.
    EXPECT_EQ(faults::list_dir(dir.path), names);
  }

  resize(dir.path, sources + pages(physical.size()) + pages(logical.size()) + 4);
  faults::Run run = faults::run_velmor(dir.path, names);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(faults::same_trees(faults::read_file(dir.path + "/g0.dtp")),
            faults::same_trees(physical));
  EXPECT_EQ(faults::same_trees(faults::read_file(dir.path + "/g0.dtl")),
            faults::same_trees(logical));
  umount2(dir.path.c_str(), MNT_DETACH);
}

}  // namespace
