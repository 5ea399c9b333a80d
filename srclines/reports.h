// The line counter's reports: one per file, and the totals over the run.
#pragma once
#include <cstdint>

#include "line_counter.h"

namespace srclines {

struct Totals {
  uint64_t directives = 0;
  uint64_t comments = 0;
  uint64_t comment_lines = 0;
  uint64_t skipped_lines = 0;
  int64_t code_lines = 0;
  int64_t grand_total = 0;
  uint64_t modules = 0;
};

void add_to_totals(Totals& totals, const Counters& counters);
void print_file_report(const char* name, const Counters& counters);
void print_totals_report(const Totals& totals);

}  // namespace srclines
