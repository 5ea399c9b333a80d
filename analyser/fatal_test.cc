// The fatal stops: what reaches standard error, the exit status, and the
// handler that a caller which must outlive a stop sets.
#include "fatal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Stopped {
  int status;
};

void throw_stop(int status) { throw Stopped{status}; }

void note_status(int status) { std::fprintf(stderr, "handler saw %d\n", status); }

TEST(Fatal, EveryMessageEndsItsLine) {
  EXPECT_EXIT(analyser::report_and_exit("\nUnable to create physical tree index table"),
              ::testing::ExitedWithCode(1), "^\nUnable to create physical tree index table\n$");
  EXPECT_EXIT(analyser::report_and_exit("\nToo many .c files\n"), ::testing::ExitedWithCode(1),
              "^\nToo many .c files\n$");
}

TEST(Fatal, FileFailureNamesTheFileAndTheReason) {
  EXPECT_EXIT(analyser::report_file_failure_and_exit("\nOpen of logical data file failed", "a.dtl",
                                                     "Permission denied"),
              ::testing::ExitedWithCode(1),
              "^\nOpen of logical data file failed\n  a.dtl: Permission denied\n$");
}

// Every kind of stop goes through the handler first, with its status; one
// that throws is never ended, and one that returns ends as usual.
TEST(Fatal, EveryStopGoesThroughTheHandler) {
  analyser::set_fatal_handler(throw_stop);
  int seen[3] = {};
  try {
    analyser::report_and_exit("\nToo many .c files\n");
  } catch (const Stopped& s) {
    seen[0] = s.status;
  }
  try {
    analyser::report_file_failure_and_exit("\nOpen failed", "a.dtl", "reason");
  } catch (const Stopped& s) {
    seen[1] = s.status;
  }
  try {
    analyser::fatal_exit(3);
  } catch (const Stopped& s) {
    seen[2] = s.status;
  }
  analyser::set_fatal_handler(nullptr);
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(seen[2], 3);
  EXPECT_EXIT(
      {
        analyser::set_fatal_handler(note_status);
        analyser::fatal_exit(2);
      },
      ::testing::ExitedWithCode(2), "^handler saw 2\n$");
}

}  // namespace
