// Fuzz target: srclines' counter on one text, read through its buffered
// input as from a file (so blocks, the held-back CR and the lookahead at a
// block's end all meet real reads). The overflow stop is a fatal stop here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "line_counter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzing::scratch_file("t.c", data, size);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  srclines::ScannerState state;
  srclines::Counters counters;
  fuzzing::guarded([&] { srclines::count_text(f, state, counters); });
  std::fclose(f);
  return 0;
}
