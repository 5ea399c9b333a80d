// Reads each source once, keeping only the lines near the entries of its
// file: a page of a large program carries the context of its calls, not
// whole sources.
#include "source_excerpts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "source/regular_files.h"
#include "utf8_text.h"

namespace exporter {

namespace {

// The line as the page shows it: no line end, cut at EXCERPT_LINE_BYTES,
// valid UTF-8.
std::string shown_line(const char* text, size_t length) {
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  bool cut = length > EXCERPT_LINE_BYTES;
  std::string line = as_valid_utf8(std::string_view(text, cut ? EXCERPT_LINE_BYTES : length));
  if (cut) line += "...";
  return line;
}

// The lines of a file that are wanted: each entry's line and those within
// EXCERPT_CONTEXT of it, as ranges (first, last) sorted by their first
// line. Ranges rather than a flag per line, so that a line number far past
// any real file's end costs nothing.
using LineRanges = std::vector<std::pair<int64_t, int64_t>>;

std::vector<LineRanges> wanted_lines(const analyser::SourceSet& set,
                                     const analyser::TreeLists& lists) {
  std::vector<LineRanges> wanted(static_cast<size_t>(set.count));
  for (const analyser::TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->file_index < 0 || e->file_index >= set.count || e->line <= 0) continue;
    wanted[static_cast<size_t>(e->file_index)].emplace_back(
        std::max<int64_t>(1, int64_t{e->line} - EXCERPT_CONTEXT),
        int64_t{e->line} + EXCERPT_CONTEXT);
  }
  for (LineRanges& ranges : wanted) std::sort(ranges.begin(), ranges.end());
  return wanted;
}

}  // namespace

std::vector<std::vector<ExcerptRun>> read_excerpts(const analyser::SourceSet& set,
                                                   const analyser::TreeLists& lists) {
  std::vector<LineRanges> wanted = wanted_lines(set, lists);
  std::vector<std::vector<ExcerptRun>> excerpts(wanted.size());
  char* buffer = nullptr;
  size_t capacity = 0;
  for (size_t file = 0; file < wanted.size(); ++file) {
    const LineRanges& ranges = wanted[file];
    if (ranges.empty()) continue;
    std::FILE* source = analyser::fopen_regular(set.names[file]);
    if (source == nullptr) continue;
    std::vector<ExcerptRun>& runs = excerpts[file];
    size_t next = 0;  // the first range that may still hold a line to come
    int64_t line = 0;
    ssize_t length;
    while (next < ranges.size() && (length = getline(&buffer, &capacity, source)) >= 0) {
      ++line;
      while (next < ranges.size() && ranges[next].second < line) ++next;
      if (next == ranges.size() || ranges[next].first > line) continue;
      if (runs.empty() || runs.back().first_line + int64_t(runs.back().lines.size()) != line)
        runs.push_back(ExcerptRun{static_cast<int32_t>(line), {}});
      runs.back().lines.push_back(shown_line(buffer, static_cast<size_t>(length)));
    }
    std::fclose(source);
  }
  std::free(buffer);
  return excerpts;
}

}  // namespace exporter
