// The included files as the scanner meets them: the lookup of an include
// line, the queue of files to scan at file scope, and the reading in place
// through the includer's own scan state.
#include "scan/included_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core_tally.h"
#include "fatal.h"
#include "references/references.h"
#include "scan/scanner.h"
#include "source/include_files.h"
#include "source/source_reader.h"

namespace analyser {

namespace {

std::string link_key(int16_t includer, const std::string& spelled) {
  return std::to_string(includer) + '\n' + spelled;
}

bool has_bytes(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 && st.st_size > 0;
}

// How deep files read in place may nest.
constexpr size_t MOST_NESTED = 16;

// Every line of `name` through `state`, as scan_source_file reads them.
void scan_lines(const char* name, ScanState& state, TreeLists& lists, int16_t file_index,
                int32_t& total_lines, int32_t& line_count) {
  SourceReader reader;
  bool more_chunks = false;
  state.stop = load_source_chunk(reader, name, more_chunks);
  if (!state.stop.ok()) return;
  // A file read as a source of its own: its facts as it was opened (one
  // read in place is its includer's, whose facts are known already).
  if (file_index >= 0 && static_cast<size_t>(file_index) < lists.source_facts.size() &&
      !lists.source_facts[static_cast<size_t>(file_index)].known)
    lists.source_facts[static_cast<size_t>(file_index)] = reader.facts;
  for (;;) {
    scan_chunk(reader, state, lists, file_index, total_lines, line_count);
    if (!more_chunks || !state.stop.ok()) break;
    state.stop = load_source_chunk(reader, name, more_chunks);
    if (!state.stop.ok()) break;
  }
  release_source(reader);
}

}  // namespace

void begin_include_scan(IncludeScan& scan, const SourceSet& set) {
  scan.set = &set;
  try {
    scan.links.reserve(set.includes.size());
    for (const IncludeLink& link : set.includes)
      scan.links.try_emplace(link_key(link.includer, link.spelled), link.file);
    scan.wanted.assign(static_cast<size_t>(set.count), 0);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void begin_worker_include_scan(IncludeScan& scan, const IncludeScan& run) {
  scan.set = run.set;
  scan.shared_links = &run.links;
  try {
    scan.wanted.assign(run.wanted.size(), 0);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void join_include_queue(IncludeScan& run, const std::vector<int16_t>& met) {
  for (int16_t file : met) {
    if (run.wanted[static_cast<size_t>(file)]) continue;
    run.wanted[static_cast<size_t>(file)] = 1;
    try {
      run.queue.push_back(file);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }
}

int16_t included_file(const IncludeScan& scan, int16_t file_index, const char* line) {
  IncludedName included;
  if (!parse_include_line(line, std::strlen(line), included)) return -1;
  const auto& links = scan.shared_links != nullptr ? *scan.shared_links : scan.links;
  auto it = links.find(link_key(file_index, (included.quoted ? '"' : '<') + included.name));
  return it == links.end() ? -1 : it->second;
}

void follow_include(IncludeScan& scan, ScanState& s, int16_t file, TreeLists& lists,
                    int16_t file_index) {
  if (file < 0 || static_cast<size_t>(file) >= scan.wanted.size()) return;
  if (file < scan.set->named) return;  // a named source is scanned as itself
  if (s.brace_depth <= 0) {
    if (scan.wanted[static_cast<size_t>(file)]) return;
    scan.wanted[static_cast<size_t>(file)] = 1;
    try {
      scan.queue.push_back(file);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    return;
  }
  const char* name = scan.set->names[static_cast<size_t>(file)];
  if (scan.reading.size() >= MOST_NESTED ||
      std::find(scan.reading.begin(), scan.reading.end(), file) != scan.reading.end() ||
      !has_bytes(name))
    return;
  try {
    scan.reading.push_back(file);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  // The includer's place in its own lines, put back afterwards.
  int32_t line_number = s.line_number;
  uint8_t directive = s.directive;
  TreeEntry* before = lists.physical_tail;
  size_t candidates = s.references != nullptr ? s.references->candidates.size() : 0;
  s.directive = NO_DIRECTIVE;
  s.directive_continues = false;
  s.line_number = 0;
  int32_t total_lines = 0, line_count = 0;
  scan_lines(name, s, lists, file_index, total_lines, line_count);
  s.line_number = line_number;
  s.directive = directive;
  s.directive_continues = false;
  s.carried_line = 0;
  s.name_length = 0;
  s.name[0] = '\0';
  // What the file gave stands at the include's line.
  for (TreeEntry* e = before != nullptr ? before->next : lists.physical_head; e != nullptr;
       e = e->next)
    e->line = line_number;
  if (s.references != nullptr)
    for (size_t c = candidates; c < s.references->candidates.size(); ++c)
      s.references->candidates[c].line = line_number;
  scan.reading.pop_back();
}

Status scan_included_file(IncludeScan& scan, int16_t file_index, TreeLists& lists,
                          int32_t& total_lines, int32_t& line_count, ReferenceStore* references,
                          MacroAliases* aliases) {
  line_count = 0;
  const char* name = scan.set->names[static_cast<size_t>(file_index)];
  if (!has_bytes(name)) return {};
  return scan_source_file(name, lists, file_index, total_lines, line_count, references, nullptr,
                          &scan, true, aliases)
      .status;
}

}  // namespace analyser
