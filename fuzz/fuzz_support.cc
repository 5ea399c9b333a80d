// Fatal stops and scratch files for the fuzz targets. The targets link with
// the linker's --wrap=exit, so every exit() in the code under test lands in
// __wrap_exit here; the analyser's fatal stops are replaced outright
// (these definitions are found before the library's), so that the exception
// leaves through code compiled to unwind, and every destructor on the way
// runs.
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fuzzing {

int& guard_depth() {
  static int depth = 0;
  return depth;
}

namespace {

char scratch_name[] = "/tmp/vfz-XXXXXX";

// At the end of a run: the scratch directory and what is in it go.
void remove_scratch_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_name, ignored);
}

}  // namespace

const std::string& scratch_dir() {
  static const std::string dir = [] {
    if (mkdtemp(scratch_name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(remove_scratch_dir);
    return std::string(scratch_name);
  }();
  return dir;
}

std::string scratch_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = scratch_dir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace fuzzing

extern "C" [[noreturn]] void __real_exit(int status);

// Every exit() of the code under test: thrown back to the target while it
// runs one input, a real exit otherwise (the fuzzer's own, at the end).
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (fuzzing::guard_depth() > 0) throw fuzzing::FatalStop{status};
  __real_exit(status);
}

namespace analyser {

// The analyser's fatal stop under the fuzzer: the message is dropped (the
// fuzzer's output would drown in it) and the stop thrown back.
[[noreturn]] void report_and_exit(const char* message) {
  std::fflush(stdout);
  if (fuzzing::guard_depth() > 0) throw fuzzing::FatalStop{1};
  std::fputs(message, stderr);
  __real_exit(1);
}

// The same for the stop that names a file and the system's reason.
[[noreturn]] void report_file_failure_and_exit(const char* message,
                                               const char* file_name,
                                               const char* reason) {
  std::fflush(stdout);
  if (fuzzing::guard_depth() > 0) throw fuzzing::FatalStop{1};
  std::fprintf(stderr, "%s  %s: %s\n", message, file_name, reason);
  __real_exit(1);
}

}  // namespace analyser
