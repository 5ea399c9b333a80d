// Helpers of the fault tests: the shared runs of velmor, and generated
// programs large enough for the faults to meet real work.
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

// Runs of velmor and scratch directories come from the shared test
// library; a fault test's directory is not entered (ScratchDir(STAY_OUT)).
using Run = testing_support::RunResult;
using testing_support::finish_velmor;
using testing_support::ScratchDir;
using testing_support::start_velmor;
using testing_support::STAY_OUT;

// Runs velmor to its end in `dir`.
inline Run run_velmor(const std::string& dir, const std::vector<std::string>& args) {
  return testing_support::run_velmor(args, dir);
}

// Whole-file writes and reads come from the shared test library.
using testing_support::read_file;
using testing_support::write_file;

using testing_support::file_exists;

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
