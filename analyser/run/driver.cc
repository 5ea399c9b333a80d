// The analyser's run in order: banner, source set, the change decision,
// then the analysis and its data files or the reload, with every console
// line of the report on the stream the caller names.
#include "run/driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "run/analysis.h"
#include "run/change_detection.h"
#include "run/command_line.h"
#include "run/jobs_setting.h"
#include "core_tally.h"
#include "data_files/data_files.h"
#include "fatal.h"
#include "file_names.h"
#include "trees/index_table.h"
#include "trees/logical_tree.h"
#include "run/memory_setting.h"
#include "source/clock.h"
#include "source/include_files.h"
#include "source_set.h"
#include "shown_names.h"
#include "trees.h"

namespace analyser {

namespace {

void print_banner(std::FILE* report) {
  std::fprintf(report, "\nVELMOR C Program Flow Analyzer Version 1.0\n");
  std::fprintf(report, "  Call trees and source views of one C program\n\n");
}

long core_kilobytes() { return static_cast<long>(core().total_bytes / 1024); }

void analyse(SourceSet& set, TreeLists& lists, RunFiles& files, std::FILE* report) {
  // The data files carry the time the reading began, so that a source
  // saved while the analysis runs is not older than they are.
  Stamp began = data_files_clock();
  // With /REFS the macros that paste names are known before any file is
  // scanned; only an analysis reads the sources for them, never a reload.
  if (set.refs && !set.headers) gather_pasting_macros(set);
  std::vector<std::string> warnings;
  Status analysed = analyse_sources(set, lists, report, files.main_source, &warnings);
  if (!analysed.ok()) end_with(analysed);
  FileNamePair listings = make_file_names(files.main_source.c_str(), ".chp", ".chl");
  files.physical_listing = listings.first;
  files.logical_listing = listings.second;
  FileNamePair data = make_file_names(files.main_source.c_str(), ".dtp", ".dtl");
  files.data = {data.first, data.second, {}, {}};
  std::fprintf(report, "  Creating startup Physical Tree file %s\n",
               text::shown_name(files.data.physical).c_str());
  std::fflush(report);
  Status written = write_data_file(files.data.physical.c_str(), WhichTree::PHYSICAL, lists, set,
                                   nullptr, &began);
  if (!written.ok()) end_with(written);
  std::fprintf(report, "  Creating startup Logical Tree file %s\n",
               text::shown_name(files.data.logical).c_str());
  std::fflush(report);
  written = write_data_file(files.data.logical.c_str(), WhichTree::LOGICAL, lists, set,
                            files.data.physical.c_str(), &began);
  if (!written.ok()) end_with(written);
  // The warnings of the scan once more, where the report ends.
  if (!warnings.empty()) {
    std::fputc('\n', report);
    for (const std::string& w : warnings) std::fprintf(report, "  %s\n", w.c_str());
  }
}

void reload(SourceSet& set, TreeLists& lists, RunFiles& files, std::FILE* report) {
  // Trees that cannot be used are not left for the next run to stop on.
  discard_on_fatal(files.data.physical.c_str(), files.data.logical.c_str());
  std::fprintf(report, "  No C files have changed...\n");
  std::fprintf(report, "     loading %s Physical Tree",
               text::shown_name(files.data.physical).c_str());
  // Only the file's head has been read (the change check): the tree itself
  // is built when it is first needed, after the viewer's first screen
  // (complete_trees), so that the screen waits for the Logical Tree alone.
  lists.physical_later = true;
  total_core();
  std::fprintf(report, ": total core used = %ldK\n", core_kilobytes());
  std::fprintf(report, "     loading %s Logical Tree",
               text::shown_name(files.data.logical).c_str());
  std::fflush(report);
  // Each distinct name gets one copy of its own: the definitions whose
  // names the Logical Tree could share are not built yet.
  Status read = read_logical_data_file(files.data.logical.c_str(), lists, set, DefinitionHash{},
                                       &files.data.logical_facts);
  if (!read.ok()) end_with(read);
  total_core();
  std::fprintf(report, ": total core used = %ldK\n", core_kilobytes());
  // The reader has linked the tree backwards already.
  FileNamePair listings = make_file_names(files.data.physical.c_str(), ".chp", ".chl");
  files.physical_listing = listings.first;
  files.logical_listing = listings.second;
  // The Logical Tree grew from the root's definition, whose file it names.
  const TreeEntry* main_entry = find_root(lists.logical_head, set);
  if (main_entry == nullptr) report_root_not_found(set);
  files.main_source = set.names[main_entry->file_index];
  // No pause before the viewer: the report stays on the terminal's normal
  // screen behind it and is there to read once the viewer ends.
  std::fflush(report);
}

}  // namespace

bool prepare_trees(int argc, char** argv, SourceSet& set, TreeLists& lists, RunFiles& files,
                   std::FILE* report) {
  startup_resident_bytes();
  print_banner(report);
  apply_memory_setting();
  apply_jobs_setting();
  Status named = fill_source_set(argc, argv, set);
  if (!named.ok()) end_with(named);
  // The check reads the data files as the reload does: either may find
  // the budget short of what they need.
  set_reading_data_files(true);
  bool analysis = true;
  Status decided = needs_analysis(set, files.data, analysis);
  if (!decided.ok()) end_with(decided);
  report_executable_core(report);
  if (analysis) {
    set_reading_data_files(false);
    analyse(set, lists, files, report);
  } else {
    reload(set, lists, files, report);
    set_reading_data_files(false);
  }
  std::fflush(report);
  return analysis;
}

Status complete_trees(TreeLists& lists, const SourceSet& set, RunFiles& files) {
  StoredFacts& facts = files.data.physical_facts;
  if (!lists.physical_later) return {};
  // The file is sound as far as the change check read it; short of memory
  // it still is, and stays.
  set_reading_data_files(true);
  // The stored list is the one the Logical Tree's file gave (the change
  // check compared them), so the run's names stay as they are.
  SourceSet names;
  Status read = read_physical_data_file(files.data.physical.c_str(), lists, names, &facts);
  facts.file.reset();
  if (!read.ok()) return read;
  set_reading_data_files(false);
  lists.physical_later = false;
  total_core();
  if (find_root(lists.physical_head, set) == nullptr) return root_not_found_status(set);
  return {};
}

}  // namespace analyser
