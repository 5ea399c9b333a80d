// wait_past FILE...: returns once the data files' clock has passed the
// modification and change times of every file named (status 1, with the
// problem on standard error, when it cannot), for the scripts that run the
// program on sources they have just written and expect a reload.
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

int main(int argc, char** argv) {
  std::string problem;
  if (testing_support::clock_past({argv + 1, argv + argc}, problem)) return 0;
  std::fprintf(stderr, "wait_past: %s\n", problem.c_str());
  return 1;
}
