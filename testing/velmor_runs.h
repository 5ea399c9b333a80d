// Runs of the velmor program for the tests that start the whole program:
// started in a directory with its output in files (so that it can be
// killed, measured and watched), or run to its end with its status and
// output captured.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

struct RunResult {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // exit status, or the signal
  std::string out;
  std::string err;
  double seconds = 0;       // from the start to the end
  long peak_kilobytes = 0;  // peak resident size
};

// Starts the velmor program with `args` in directory `dir`, standard input
// from /dev/null and standard output and error into the files named; does
// not wait. Returns its process id, or -1 when it could not be started.
pid_t spawn_velmor(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& out_name, const std::string& err_name);

// Starts velmor with `args` in `dir`, its output and errors going to files
// of this process's own outside `dir` (one run at a time), and notes when.
pid_t start_velmor(const std::string& dir, const std::vector<std::string>& args);

// Waits for a started velmor and collects what it left.
RunResult finish_velmor(pid_t pid);

// Runs the velmor program with `args` in `dir` (the current directory
// unless told) to its end.
RunResult run_velmor(const std::vector<std::string>& args, const std::string& dir = ".");

// The same with the environment variable `name` set to `value` for the
// run (VELMOR_MEMORY, VELMOR_JOBS) and unset after it.
RunResult run_velmor_with(const char* name, const char* value,
                          const std::vector<std::string>& args);

}  // namespace testing_support
