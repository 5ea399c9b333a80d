// Writing the listing files of both trees for the printer.
#include "print/tree_listings.h"

#include <algorithm>
#include <cstdio>

#include "viewer_state.h"

namespace viewer {

namespace {

// The kind columns: definitions, prototypes and macros keep their name in
// one column, calls, references, recursive calls, gotos and labels four
// further right.
const char* const PHYSICAL_KIND[] = {"PROTO  ",     "CALL       ", "DEFN   ",     "MACRO  ",
                                     "RECUR      ", "GOTO       ", "LABEL      ", "REF        "};
// Indexed by entry.kind like PHYSICAL_KIND, so both tables must follow the order of the kinds.
// Slot 0 is null because logical_listing_line turns prototypes away before it looks here; adding a
// null pointer to a string is undefined. The words are all 7 characters wide, since the indent by
// level does the shifting.
const char* const LOGICAL_KIND[] = {nullptr,   "CALL   ", "DEFN   ", "MACRO  ",
                                    "RECUR  ", "GOTO   ", "LABEL  ", "REF    "};

std::string head_of(const analyser::TreeEntry& entry, const analyser::SourceSet& set) {
  char head[64];
  // The widths are minimums: a line number of six digits pushes the rest right instead of being
  // cut. With the file field held to 15 characters, even two 20-character numbers make 58, which
  // fits `head`.
  std::snprintf(head, sizeof head, "%-15s %-5ld %-3ld ",
                listing_file_field(set, entry.file_index).c_str(), static_cast<long>(entry.line),
                static_cast<long>(entry.level));
  return head;
}

std::string name_column(const char* name) {
  char column[48];
  std::snprintf(column, sizeof column, "%-32s\n", name ? name : "");
  return column;
}

// Names go in whole here, not cut as in the file column. The last name's own newline ends its
// line, so the "\n\n" after it makes two empty lines.
std::string header_of(const analyser::SourceSet& set) {
  std::string text = std::to_string(set.count) + "\n";
  for (int i = 0; i < set.count; ++i) text += std::string(set.names[i]) + "\n";
  return text + "\n\n";
}

template <typename LineOf>
bool write_listing(const analyser::TreeEntry* head, const analyser::SourceSet& set, std::FILE* file,
                   LineOf line_of) {
  std::string header = header_of(set);
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  for (const analyser::TreeEntry* e = head; ok && e != nullptr; e = e->next) {
    std::string line = line_of(*e);
    // An empty line from line_of leaves the entry out and still counts as success: 0 bytes asked,
    // 0 written.
    ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  // fflush stands first so that it runs even after a short write; errors on buffered bytes may
  // show only here.
  return std::fflush(file) == 0 && ok;
}

}  // namespace

std::string listing_file_field(const analyser::SourceSet& set, int file_index) {
  if (file_index < 0 || file_index >= set.count) return "";
  std::string name = set.names[file_index];
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name.size() > LISTING_FILE_FIELD) name.resize(LISTING_FILE_FIELD);
  return name;
}

std::string physical_listing_line(const analyser::TreeEntry& entry,
                                  const analyser::SourceSet& set) {
  if (entry.kind < analyser::PROTO || entry.kind > analyser::REF) return "";
  return head_of(entry, set) + PHYSICAL_KIND[entry.kind] + name_column(entry.name);
}

std::string logical_listing_line(const analyser::TreeEntry& entry, const analyser::SourceSet& set) {
  // Starting at CALL instead of PROTO is what drops prototypes.
  if (entry.kind < analyser::CALL || entry.kind > analyser::REF) return "";
  // One blank per level. A negative level is held at 0, as the cast to size_t would turn it into a
  // huge length.
  std::string indent(static_cast<size_t>(std::max(0, static_cast<int>(entry.level))), ' ');
  // A call whose body the tree shows elsewhere carries the tree line's mark,
  // so the paper tells it from a call without a body.
  std::string name = entry.name ? entry.name : "";
  // Added before padding, so the mark counts towards the 32 columns.
  if (entry.body_elsewhere) name += " ...";
  return head_of(entry, set) + LOGICAL_KIND[entry.kind] + indent + name_column(name.c_str());
}

bool write_physical_listing(const analyser::TreeLists& trees, const analyser::SourceSet& set,
                            std::FILE* out) {
  return write_listing(trees.physical_head, set, out,
                       [&](const analyser::TreeEntry& e) { return physical_listing_line(e, set); });
}

bool write_logical_listing(const analyser::TreeLists& trees, const analyser::SourceSet& set,
                           int level_mode, int selected_level, std::FILE* out) {
  return write_listing(trees.logical_head, set, out, [&](const analyser::TreeEntry& e) {
    // Each entry is judged by its own level, so a deep line can be listed without its callers
    // above it.
    return level_passes(e.level, level_mode, selected_level) ? logical_listing_line(e, set)
                                                             : std::string();
  });
}

}  // namespace viewer
