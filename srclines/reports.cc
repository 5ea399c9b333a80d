// The file report and the totals report of srclines, in their fixed
// formats.
#include "reports.h"

#include <cstdio>

#include "shown_names.h"

namespace srclines {

namespace {

unsigned long long ull(uint64_t v) { return v; }
long long ll(int64_t v) { return v; }

}  // namespace

void add_to_totals(Totals& t, const Counters& c) {
  t.directives += c.directive_count;
  t.comments += c.comment_count;
  t.comment_lines += c.comment_lines;
  t.skipped_lines += c.skipped_lines;
  t.code_lines += code_lines(c);
  t.grand_total += file_total(c);
  ++t.modules;
}

void print_file_report(const char* name, const Counters& c) {
  std::printf(
      "\n\t\"%s\" contains:\n%llu preprocessor directives, %llu comments on "
      "%llu lines,\n%llu lines skipped due to pre-processor directives\nand "
      "%lld lines of code, for a total of %lld lines",
      text::shown_name(name).c_str(), ull(c.directive_count), ull(c.comment_count),
      ull(c.comment_lines), ull(c.skipped_lines), ll(code_lines(c)), ll(file_total(c)));
}

void print_totals_report(const Totals& t) {
  long long average = t.modules == 0 ? 0 : ll(t.grand_total) / static_cast<long long>(t.modules);
  std::printf(
      "\n\tTotals:\n%llu preprocessor directives, %llu comments on %llu "
      "lines,\n%llu lines skipped due to pre-processor directives\nand %lld "
      "lines of code, for a grand total of %lld lines\nmodules average %lld "
      "lines",
      ull(t.directives), ull(t.comments), ull(t.comment_lines), ull(t.skipped_lines),
      ll(t.code_lines), ll(t.grand_total), average);
}

}  // namespace srclines
