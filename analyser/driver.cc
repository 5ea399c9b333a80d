#include "driver.h"

#include <cstdio>

#include "command_line.h"
#include "core_tally.h"
#include "fatal.h"
#include "index_table.h"
#include "scanner.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

namespace {

void print_banner() {
  std::printf("\nVELMOR C Program Flow Analyzer Version 1.0\n");
  std::printf("  Call trees and source views of one C program\n\n");
}

void print_large_source_warning() {
  std::printf("\n  Due to the large number of source lines, allocating\n");
  std::printf("  space for source files could be very slow.  This could\n");
  std::printf("  initially cause source files to load very slowly on\n");
  std::printf("  startup and when using the F2 function key.\n\n");
  std::printf("  If enough RAM space cannot be found the program will\n");
  std::printf("  terminate. The only required file is the one containning\n");
  std::printf("  main(). C files could be made smaller with a larger\n");
  std::printf("  number of files to meet space requirements\n");
  std::printf("  (up to 20 files).\n\n");
}

long core_kilobytes() { return static_cast<long>(core().total_bytes / 1024); }

// Scans every source and reports each file; returns the total line count.
void scan_all_sources(const SourceSet& set, TreeLists& lists) {
  if (set.no_recursion_check) std::printf("  Recursion checking disabled\n");
  int32_t total_lines = 0;
  int16_t largest = 0;
  for (int16_t i = 0; i < set.count; ++i) {
    std::printf("  Processing %s\n", set.names[i]);
    std::fflush(stdout);
    int16_t line_count = 0;
    scan_source_file(set.names[i], lists, i, total_lines, line_count);
    total_core();
    std::printf("  : line count = %d", line_count);
    std::printf(": total core used = %ldK\n", core_kilobytes());
    if (line_count > largest) largest = line_count;
  }
  std::printf("  Total of all source lines = %ld\n",
              static_cast<long>(total_lines));
  if (total_lines > 8000 && largest > 2000) print_large_source_warning();
}

}  // namespace

int run_velmor(int argc, char** argv) {
  print_banner();
  SourceSet set;
  fill_source_set(argc, argv, set);
  report_executable_core();
  TreeLists lists;
  scan_all_sources(set, lists);
  link_back(lists.physical_head);
  remove_duplicate_definitions(lists);
  IndexTable table;
  if (!build_index_table(lists, table))
    report_and_exit("\nUnable to create physical tree index table");
  std::printf("  Total number of function definitions = %d\n",
              static_cast<int>(table.count));
  release_index_table(table);
  std::fflush(stdout);
  return 0;
}

}  // namespace analyser
