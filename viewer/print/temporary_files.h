// Files of the print path that no one else may see or meet: a listing
// waiting for the printer, the print command's error output. Each is
// created exclusively under a fresh name of its own (never an existing
// file, link or FIFO) and unlinked at once, so it goes with the program on
// every ending, SIGKILL included.
#pragma once
#include <cstdio>

namespace viewer {

// The same as a stream ("w+b"), or null.
std::FILE* create_temporary_stream();

}  // namespace viewer
