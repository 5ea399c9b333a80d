// Fuzz target: srclines' counter on one text, counted three times: from
// memory, read from a file through the buffered input (so blocks, the
// held-back CR and the lookahead at a block's end all meet real reads), and
// from the same file cut into pieces counted on threads at once (2 to 9 of
// them, chosen by the text's length). All must give the same counts, the
// same state and the same outcome.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "line_counter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  srclines::ScannerState memory_state;
  srclines::Counters memory_counts;
  srclines::ScanOutcome from_memory =
      srclines::count_bytes(data, size, memory_state, memory_counts);

  std::string path = fuzzing::scratch_file("t.c", data, size);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  for (size_t pieces : {size_t{1}, 2 + size % 8}) {
    srclines::use_pieces(pieces);
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    srclines::ScannerState file_state;
    srclines::Counters file_counts;
    srclines::ScanOutcome from_file =
        srclines::count_file(fd, file_state, file_counts, /*regular_file=*/pieces > 1);
    if (from_memory.end != from_file.end ||
        from_memory.unmatched_closes != from_file.unmatched_closes ||
        memory_state.state != file_state.state ||
        memory_state.skip_depth != file_state.skip_depth ||
        std::memcmp(&memory_counts, &file_counts, sizeof memory_counts) != 0) {
      std::fprintf(stderr, "counts from memory and from the file (%zu pieces) differ\n", pieces);
      std::abort();
    }
  }
  close(fd);
  return 0;
}
