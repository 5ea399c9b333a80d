// What the fuzz targets share. The programs end on a fatal condition (a
// message and exit); under the fuzzer that is an expected outcome of a bad
// input, not a finding, so here a fatal stop becomes a FatalStop thrown
// back to the target, which catches it with guarded(). Inputs are handed
// to the code as files in a scratch directory of the run's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Thrown in place of ending the process.
struct FatalStop {
  int status;
};

// Runs `body` with fatal stops turned into FatalStop; true when it ended
// normally, false when it reached a fatal stop. Any other failure is left
// to the sanitizers and the fuzzer.
template <typename Body>
bool guarded(Body body);

// Depth of guarded() calls; a fatal stop outside them ends the process.
int& guard_depth();

// Writes `size` bytes to `name` in the scratch directory and returns its
// full path. Aborts when the file cannot be written (nothing to fuzz then).
std::string scratch_file(const char* name, const uint8_t* data, size_t size);

// The scratch directory (short: command-file names must fit 39 characters).
const std::string& scratch_dir();

template <typename Body>
bool guarded(Body body) {
  ++guard_depth();
  bool normal = true;
  try {
    body();
  } catch (const FatalStop&) {
    normal = false;
  }
  --guard_depth();
  return normal;
}

}  // namespace fuzzing
