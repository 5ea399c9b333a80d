// The fatal stops: what reaches standard error, and the exit status.
#include "fatal.h"

#include <gtest/gtest.h>

namespace {

TEST(Fatal, EveryMessageEndsItsLine) {
  EXPECT_EXIT(analyser::report_and_exit("\nUnable to create physical tree index table"),
              ::testing::ExitedWithCode(1),
              "^\nUnable to create physical tree index table\n$");
  EXPECT_EXIT(analyser::report_and_exit("\nToo many .c files\n"),
              ::testing::ExitedWithCode(1), "^\nToo many .c files\n$");
}

TEST(Fatal, FileFailureNamesTheFileAndTheReason) {
  EXPECT_EXIT(analyser::report_file_failure_and_exit(
                  "\nOpen of logical data file failed", "a.dtl", "Permission denied"),
              ::testing::ExitedWithCode(1),
              "^\nOpen of logical data file failed\n  a.dtl: Permission denied\n$");
}

}  // namespace
