// The line counter's scanner: three states and the rules of each, applied
// with the longest match at every position (ties to the rule listed first).
#pragma once
#include <cstdint>
#include <cstdio>

#include "text_input.h"

namespace srclines {

enum ScanMode : uint8_t { NORMAL, IN_COMMENT, SKIPPING };

// Carried from one file to the next.
struct ScannerState {
  ScanMode state = NORMAL;
  uint16_t skip_depth = 0;
};

struct Counters {
  uint16_t normal_lines = 0;
  uint16_t directive_count = 0;
  uint16_t comment_count = 0;
  uint16_t comment_lines = 0;
  uint16_t skipped_lines = 0;
  uint16_t head_line_comments = 0;
};

// Counts one text to its end. Returns false when a read error ended it.
bool count_text(std::FILE* file, ScannerState& state, Counters& counters);

inline uint16_t code_lines(const Counters& c) {
  return static_cast<uint16_t>(c.normal_lines - c.directive_count -
                               c.head_line_comments);
}

inline uint16_t file_total(const Counters& c) {
  return static_cast<uint16_t>(c.directive_count + code_lines(c) +
                               c.comment_lines + c.skipped_lines);
}

}  // namespace srclines
