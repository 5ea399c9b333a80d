// Runs of the velmor program for the tests that start the whole program:
// started in a directory with its output in files, or run to its end with
// its status and output captured.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the velmor program with `args` in directory `dir`, standard input
// from /dev/null and standard output and error into the files named; does
// not wait. Returns its process id, or -1 when it could not be started.
pid_t spawn_velmor(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& out_name, const std::string& err_name);

// Runs the velmor program with `args` in the current directory, with
// standard input from /dev/null.
RunResult run_velmor(const std::vector<std::string>& args);

}  // namespace testing_support
