// The file report and the totals report of srclines, in their fixed
// formats.
#include "reports.h"

#include <cstdio>

namespace srclines {

void add_to_totals(Totals& t, const Counters& c) {
  t.directives = static_cast<uint16_t>(t.directives + c.directive_count);
  t.comments = static_cast<uint16_t>(t.comments + c.comment_count);
  t.comment_lines = static_cast<uint16_t>(t.comment_lines + c.comment_lines);
  t.skipped_lines = static_cast<uint16_t>(t.skipped_lines + c.skipped_lines);
  t.code_lines = static_cast<uint16_t>(t.code_lines + code_lines(c));
  t.grand_total = static_cast<uint16_t>(t.grand_total + file_total(c));
  ++t.modules;
}

void print_file_report(const char* name, const Counters& c) {
  std::printf(
      "\n\t\"%s\" contains:\n%u preprocessor directives, %u comments on %u "
      "lines,\n%u lines skipped due to pre-processor directives\nand %u "
      "lines of code, for a total of %u lines",
      name, unsigned{c.directive_count}, unsigned{c.comment_count},
      unsigned{c.comment_lines}, unsigned{c.skipped_lines},
      unsigned{code_lines(c)}, unsigned{file_total(c)});
}

void print_totals_report(const Totals& t) {
  unsigned average = t.modules == 0 ? 0u : t.grand_total / t.modules;
  std::printf(
      "\n\tTotals:\n%u preprocessor directives, %u comments on %u lines,\n%u "
      "lines skipped due to pre-processor directives\nand %u lines of code, "
      "for a grand total of %u lines\nmodules average %d lines",
      unsigned{t.directives}, unsigned{t.comments}, unsigned{t.comment_lines},
      unsigned{t.skipped_lines}, unsigned{t.code_lines},
      unsigned{t.grand_total}, static_cast<int>(average));
}

}  // namespace srclines
