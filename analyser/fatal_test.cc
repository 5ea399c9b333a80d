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

}  // namespace
