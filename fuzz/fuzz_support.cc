// The depth of guarded() runs and scratch files for the fuzz targets.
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
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace fuzzing
