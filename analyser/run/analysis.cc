// The analysis in order: scan, duplicate definitions (the list then linked
// backwards), the definitions counted, Logical Tree, levels; with the
// console lines of its report.
#include "run/analysis.h"

#include <sys/stat.h>

#include "core_tally.h"
#include "fatal.h"
#include "trees/logical_tree.h"
#include "references/references.h"
#include "run/file_scans.h"
#include "run/tree_pieces.h"
#include "scan/included_files.h"
#include "scan/object_macros.h"
#include "scan/scanner.h"
#include "source/source_facts.h"
#include "shown_names.h"

namespace analyser {

namespace {

void print_large_source_warning(std::FILE* report) {
  std::fputs(
      "\n  Due to the large number of source lines, allocating\n"
      "  space for source files could be very slow.  This could\n"
      "  initially cause source files to load very slowly on\n"
      "  startup and when using the F2 function key.\n\n"
      "  If enough RAM space cannot be found the program will\n"
      "  terminate. The only required file is the one containning\n"
      "  main(). C files could be made smaller with a larger\n"
      "  number of files to meet space requirements\n"
      "  (up to 20 files).\n\n",
      report);
}

long core_kilobytes() { return static_cast<long>(core().total_bytes / 1024); }

// The warning for a file whose braces do not balance, near `line`.
std::string unmatched_braces_warning(const char* name, int32_t line) {
  return "Unmatched braces in " + text::shown_name(name) + " near line " + std::to_string(line) +
         ": its entries after that line may be wrong";
}

}  // namespace

Status scan_sources(const SourceSet& set, TreeLists& lists, std::FILE* report,
                    std::vector<std::string>* warnings) {
  if (report != nullptr && set.no_recursion_check)
    std::fprintf(report, "  Recursion checking disabled\n");
  int32_t total_lines = 0;
  int32_t largest = 0;
  ReferenceStore references;
  // Macros that paste, known before the files that define them are read.
  for (const std::string& name : set.pasting_macros) references.pasting.insert(name);
  // With /HEADERS the named sources come first, then the files they
  // include at file scope, in the order met.
  IncludeScan includes;
  MacroAliases aliases;
  IncludeScan* followed = nullptr;
  int16_t named = set.count;
  if (set.headers) {
    begin_include_scan(includes, set);
    followed = &includes;
    named = set.named;
  }
  lists.source_facts.assign(static_cast<size_t>(set.count), SourceFacts{});
  // Under /MANY the named files are scanned side by side first, each then
  // joined in its turn.
  AheadScans ahead;
  scan_ahead(set, named, set.refs, lists, ahead, followed);
  FileRuns runs;
  auto scan_one = [&](int16_t i, bool included) -> Status {
    if (report != nullptr) {
      std::fprintf(report, "  Processing %s\n", text::shown_name(set.names[i]).c_str());
      std::fflush(report);
    }
    int32_t line_count = 0;
    ReferenceStore* store = set.refs ? &references : nullptr;
    MacroAliases* kept = &aliases;
    int32_t line = 0;
    const TreeEntry* before = lists.physical_tail;
    Status scanned;
    if (included) {
      scanned = scan_included_file(includes, i, lists, total_lines, line_count, store, kept);
    } else if (!join_ahead_scan(ahead, i, lists, store, kept, total_lines, line_count, line,
                                followed)) {
      FileScan scan = scan_source_file(set.names[i], lists, i, total_lines, line_count, store,
                                       report, followed, set.many, kept);
      scanned = scan.status;
      line = scan.unmatched_line;
    }
    if (!scanned.ok()) return scanned;
    note_file_run(runs, lists, before, line_count);
    if (line != 0) {
      // With /MANY one file's braces do not end the whole program's run.
      std::string warning = unmatched_braces_warning(set.names[i], line);
      if (report != nullptr) std::fprintf(report, "  %s\n", warning.c_str());
      if (warnings != nullptr) warnings->push_back(std::move(warning));
    }
    total_core();
    if (report != nullptr) {
      std::fprintf(report, "  : line count = %ld", static_cast<long>(line_count));
      std::fprintf(report, ": total core used = %ldK\n", core_kilobytes());
    }
    if (line_count > largest) largest = line_count;
    return {};
  };
  for (int16_t i = 0; i < named; ++i) {
    Status scanned = scan_one(i, false);
    if (!scanned.ok()) return scanned;
  }
  for (size_t q = 0; q < includes.queue.size(); ++q) {
    Status scanned = scan_one(includes.queue[q], true);
    if (!scanned.ok()) return scanned;
  }
  // An included file that was never opened (empty, or only read in place):
  // its facts as they are now, since its text did not make the trees.
  for (int16_t i = 0; i < set.count; ++i) {
    struct stat st;
    SourceFacts& facts = lists.source_facts[static_cast<size_t>(i)];
    if (!facts.known && ::stat(set.names[i], &st) == 0) facts = facts_of(st);
  }
  if (report != nullptr && set.headers) {
    std::fprintf(report, "  Included files read = %ld\n", static_cast<long>(set.count - set.named));
    if (set.missing_includes != 0)
      std::fprintf(report, "  Quoted includes not found = %ld\n",
                   static_cast<long>(set.missing_includes));
  }
  // Which names are references is known once every file is scanned.
  // A definition written through a macro's name is renamed before the
  // references are resolved against the definitions.
  std::vector<TreeEntry*> pieces = piece_starts(runs, lists);
  follow_macro_aliases(aliases, lists, !set.refs, set.headers ? set.named : set.count, set.includes,
                       pieces);
  if (set.refs) resolve_references(references, lists);
  if (report != nullptr) {
    std::fprintf(report, "  Total of all source lines = %ld\n", static_cast<long>(total_lines));
    // The warning speaks of the 20 files a program may have: under /MANY,
    // where a whole program of any size is named, it does not apply.
    if (!set.many && total_lines > 8000 && largest > 2000) print_large_source_warning(report);
  }
  // The removal links the list backwards when it is done.
  int definitions = remove_duplicates_in_pieces(lists, pieces);
  if (report != nullptr)
    std::fprintf(report, "  Total number of function definitions = %d\n", definitions);
  return {};
}

std::string expand_trees(const SourceSet& set, TreeLists& lists, std::FILE* report) {
  if (report != nullptr) {
    std::fprintf(report, "  Creating logical tree\n");
    std::fflush(report);
  }
  return build_logical_tree(lists, set, !set.no_recursion_check, report);
}

Status analyse_sources(const SourceSet& set, TreeLists& lists, std::FILE* report,
                       std::string& main_source, std::vector<std::string>* warnings) {
  Status scanned = scan_sources(set, lists, report, warnings);
  if (!scanned.ok()) return scanned;
  main_source = expand_trees(set, lists, report);
  return {};
}

}  // namespace analyser
