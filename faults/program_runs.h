// Helpers of the fault tests: velmor started as a separate process in a
// scratch directory (so that it can be killed, measured and watched), and
// generated programs large enough for the faults to meet real work.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "velmor_runs.h"

namespace faults {

// True in a build with the address sanitizer, whose velmor is slower and
// holds memory of the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif
#else
inline constexpr bool SANITIZED = false;
#endif

// A fresh directory under /tmp, removed with everything in it at the end.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string path;
};

struct Run {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // exit status, or the signal
  std::string out;
  std::string err;
  double seconds = 0;
  long peak_kilobytes = 0;  // peak resident size
};

// Starts velmor with `args` in `dir`: standard input from /dev/null,
// output and errors into files of this process's own elsewhere (one run
// at a time). Returns the process id (or -1).
pid_t start_velmor(const std::string& dir, const std::vector<std::string>& args);

// Waits for a started velmor and collects what it left.
Run finish_velmor(pid_t pid);

// Runs velmor to its end.
Run run_velmor(const std::string& dir, const std::vector<std::string>& args);

// Whole-file writes and reads come from the shared test library.
using testing_support::read_file;
using testing_support::write_file;

// True when `path` names an entry of any kind, a dangling link as well.
bool file_exists(const std::string& path);

// The names of the directory's entries, sorted.
std::vector<std::string> list_dir(const std::string& dir);

using SourceFiles = std::vector<std::pair<std::string, std::string>>;

// A program of `files` source files ("g0.c" holds main()) whose functions
// call `fan_out` functions of the next of `depth` layers each, so that its
// Logical Tree holds about fan_out^depth nodes; every function also has
// `padding` lines of plain code, which make the sources long.
SourceFiles layered_program(int files, int depth, int fan_out, int padding);

// Writes the files into `dir` and returns their names for the command line.
std::vector<std::string> write_sources(const std::string& dir, const SourceFiles& sources);

// A data file's bytes less what differs between two copies of the same
// sources (the digest of their sizes and change times and the checksum
// over it), for comparing the trees of runs in different folders.
std::string same_trees(std::string bytes);

}  // namespace faults
