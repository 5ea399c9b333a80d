// Reads each source once, keeping only the lines near the entries of its
// file: a page of a large program carries the context of its calls, not
// whole sources.
#include "source_excerpts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// Whether each line of a file (numbered from 1) is wanted.
std::vector<std::vector<bool>> wanted_lines(const analyser::SourceSet& set,
                                            const analyser::TreeLists& lists) {
  std::vector<std::vector<bool>> wanted(static_cast<size_t>(set.count));
  for (const analyser::TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->file_index < 0 || e->file_index >= set.count || e->line <= 0) continue;
    std::vector<bool>& lines = wanted[static_cast<size_t>(e->file_index)];
    size_t last = static_cast<size_t>(e->line) + EXCERPT_CONTEXT;
    if (lines.size() <= last) lines.resize(last + 1, false);
    for (int32_t l = std::max(1, e->line - EXCERPT_CONTEXT); static_cast<size_t>(l) <= last; ++l)
      lines[static_cast<size_t>(l)] = true;
  }
  return wanted;
}

}  // namespace

std::vector<std::vector<ExcerptRun>> read_excerpts(const analyser::SourceSet& set,
                                                   const analyser::TreeLists& lists) {
  std::vector<std::vector<bool>> wanted = wanted_lines(set, lists);
  std::vector<std::vector<ExcerptRun>> excerpts(wanted.size());
  char* buffer = nullptr;
  size_t capacity = 0;
  for (size_t file = 0; file < wanted.size(); ++file) {
    if (wanted[file].empty()) continue;
    std::FILE* source = analyser::fopen_regular(set.names[file]);
    if (source == nullptr) continue;
    std::vector<ExcerptRun>& runs = excerpts[file];
    size_t line = 0;
    ssize_t length;
    while (++line < wanted[file].size() && (length = getline(&buffer, &capacity, source)) >= 0) {
      if (!wanted[file][line]) continue;
      if (runs.empty() ||
          static_cast<size_t>(runs.back().first_line) + runs.back().lines.size() != line)
        runs.push_back(ExcerptRun{static_cast<int32_t>(line), {}});
      runs.back().lines.push_back(shown_line(buffer, static_cast<size_t>(length)));
    }
    std::fclose(source);
  }
  std::free(buffer);
  return excerpts;
}

}  // namespace exporter
