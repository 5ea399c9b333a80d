// The analyser's run in order: banner, source set, the change decision,
// then the analysis (scan, index table, Logical Tree, data files) or the
// reload, with every console line of the report.
#include "driver.h"

#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "change_detection.h"
#include "command_line.h"
#include "core_tally.h"
#include "data_files.h"
#include "fatal.h"
#include "file_names.h"
#include "index_table.h"
#include "logical_tree.h"
#include "references.h"
#include "scanner.h"
#include "source_set.h"
#include "trees.h"
#include "shown_names.h"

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

// Scans every source and reports each file and the totals.
void scan_all_sources(const SourceSet& set, TreeLists& lists) {
  if (set.no_recursion_check) std::printf("  Recursion checking disabled\n");
  int32_t total_lines = 0;
  int32_t largest = 0;
  ReferenceStore references;
  for (int16_t i = 0; i < set.count; ++i) {
    std::printf("  Processing %s\n", text::shown_name(set.names[i]).c_str());
    std::fflush(stdout);
    int32_t line_count = 0;
    scan_source_file(set.names[i], lists, i, total_lines, line_count,
                     set.refs ? &references : nullptr);
    total_core();
    std::printf("  : line count = %ld", static_cast<long>(line_count));
    std::printf(": total core used = %ldK\n", core_kilobytes());
    if (line_count > largest) largest = line_count;
  }
  // Which names are references is known once every file is scanned.
  if (set.refs) resolve_references(references, lists);
  std::printf("  Total of all source lines = %ld\n",
              static_cast<long>(total_lines));
  if (total_lines > 8000 && largest > 2000) print_large_source_warning();
}

IndexTable index_or_exit(const TreeLists& lists) {
  IndexTable table;
  if (!build_index_table(lists, table))
    report_and_exit(INDEX_FAILED_MESSAGE);
  return table;
}

void analyse(SourceSet& set, TreeLists& lists, RunFiles& files) {
  // The data files carry the time the reading began, so that a source
  // saved while the analysis runs is newer than they are. The coarse clock
  // is the one file times are taken from: a later save is never older.
  std::timespec began{};
  clock_gettime(CLOCK_REALTIME_COARSE, &began);
  scan_all_sources(set, lists);
  link_back(lists.physical_head);
  remove_duplicate_definitions(lists);
  IndexTable table = index_or_exit(lists);
  std::printf("  Total number of function definitions = %d\n",
              static_cast<int>(table.count));
  std::printf("  Creating logical tree\n");
  std::fflush(stdout);
  files.main_source =
      build_logical_tree(lists, set, !set.no_recursion_check, table);
  release_index_table(table);
  reset_physical_levels(lists);
  fix_recur_levels(lists);
  link_back(lists.logical_head);
  FileNamePair listings =
      make_file_names(files.main_source.c_str(), ".chp", ".chl");
  files.physical_listing = listings.first;
  files.logical_listing = listings.second;
  FileNamePair data = make_file_names(files.main_source.c_str(), ".dtp", ".dtl");
  files.data = {data.first, data.second, {}, {}};
  std::printf("  Creating startup Physical Tree file %s\n",
              text::shown_name(files.data.physical).c_str());
  std::fflush(stdout);
  write_data_file(files.data.physical.c_str(), WhichTree::PHYSICAL, lists, set,
                  nullptr, &began);
  std::printf("  Creating startup Logical Tree file %s\n",
              text::shown_name(files.data.logical).c_str());
  std::fflush(stdout);
  write_data_file(files.data.logical.c_str(), WhichTree::LOGICAL, lists, set,
                  files.data.physical.c_str(), &began);
}

bool is_main_ignoring_case(const char* name) {
  return (name[0] == 'm' || name[0] == 'M') && (name[1] == 'a' || name[1] == 'A') &&
         (name[2] == 'i' || name[2] == 'I') && (name[3] == 'n' || name[3] == 'N') &&
         name[4] == '\0';
}

void reload(SourceSet& set, TreeLists& lists, RunFiles& files) {
  // Trees that cannot be used are not left for the next run to stop on.
  discard_on_fatal(files.data.physical.c_str(), files.data.logical.c_str());
  std::printf("  No C files have changed...\n");
  std::printf("     loading %s Physical Tree", text::shown_name(files.data.physical).c_str());
  std::fflush(stdout);
  // The files as the change check found them sound; the definitions are
  // hashed by name in the same pass, for the Logical Tree's names.
  DefinitionHash definitions;
  read_physical_data_file(files.data.physical.c_str(), lists, set,
                          &files.data.physical_facts, &definitions);
  total_core();
  std::printf(": total core used = %ldK\n", core_kilobytes());
  std::printf("     loading %s Logical Tree", text::shown_name(files.data.logical).c_str());
  std::fflush(stdout);
  read_logical_data_file(files.data.logical.c_str(), lists, set, definitions,
                         &files.data.logical_facts);
  total_core();
  std::printf(": total core used = %ldK\n", core_kilobytes());
  // The readers have linked both trees backwards already.
  FileNamePair listings =
      make_file_names(files.data.physical.c_str(), ".chp", ".chl");
  files.physical_listing = listings.first;
  files.logical_listing = listings.second;
  const TreeEntry* main_entry = nullptr;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (is_main_ignoring_case(e->name)) {
      main_entry = e;
      break;
    }
  if (main_entry == nullptr) report_and_exit("\nUnable to find main()\n");
  files.main_source = set.names[main_entry->file_index];
  // No pause before the viewer: the report stays on the terminal's normal
  // screen behind it and is there to read once the viewer ends.
  std::fflush(stdout);
}

}  // namespace

bool prepare_trees(int argc, char** argv, SourceSet& set, TreeLists& lists,
                   RunFiles& files) {
  startup_resident_bytes();
  print_banner();
  fill_source_set(argc, argv, set);
  bool analysis = needs_analysis(set, files.data);
  report_executable_core();
  if (analysis)
    analyse(set, lists, files);
  else
    reload(set, lists, files);
  std::fflush(stdout);
  return analysis;
}

}  // namespace analyser
