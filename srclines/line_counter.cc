// Counting a text: the fast gear over whole blocks while they are held, and
// the last bytes of the text as blocks over zeros written after it.
#include "line_counter.h"

#include <cstring>

#include "block_scan.h"
#include "file_pieces.h"
#include "text_input.h"

namespace srclines {

ScanOutcome count_input(TextInput& input, ScannerState& state, Counters& counters) {
  Scan s{input, state, counters};
  while (!input.failed) {
    if (input.end - input.pos < BLOCK_NEED && !have_bytes(input, BLOCK_NEED)) {
      if (input.failed || input.pos == input.end) break;
      // The last bytes of the text, as blocks over zeros after it.
      std::memset(input.buffer + input.end, 0, BLOCK_NEED);
      scan_blocks(s, true);
      continue;
    }
    scan_blocks(s, false);
  }
  end_input(input);
  ScanOutcome outcome;
  outcome.unmatched_closes = s.unmatched_closes;
  if (input.out_of_memory)
    outcome.end = ScanEnd::NO_MEMORY;
  else if (input.failed)
    outcome.end = ScanEnd::READ_ERROR;
  outcome.error = input.error;
  return outcome;
}

namespace {

// One buffer, reused for every text.
TextInput input;

}  // namespace

ScanOutcome count_bytes(const unsigned char* data, size_t size, ScannerState& state,
                        Counters& counters) {
  start_input(input, data, size);
  return count_input(input, state, counters);
}

ScanOutcome count_file(int fd, ScannerState& state, Counters& counters, bool regular_file) {
  ScanOutcome outcome;
  if (regular_file && count_in_pieces(fd, state, counters, outcome, input)) return outcome;
  start_input(input, fd, regular_file);
  return count_input(input, state, counters);
}

}  // namespace srclines
