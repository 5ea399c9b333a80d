// The slow gear of the counter: one rule at a time at the current position,
// each asking the input for the bytes it looks at, so that a match may run
// across reads. The fast gear hands it whatever it does not settle itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "line_counter.h"
#include "text_input.h"

namespace srclines {

inline bool is_blank(int c) { return c == ' ' || c == '\t'; }

inline bool is_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct Scan {
  TextInput& in;
  ScannerState& st;
  Counters& n;
  uint64_t unmatched_closes = 0;
  bool line_start = true;  // the previous byte is a newline, or none
  bool head = true;        // every byte since the line's start is a blank
};

// Applies the rule that wins at the current position and consumes its match.
void step(Scan& s);

}  // namespace srclines
