// The listing files of the two trees, written for the printer: the number
// and names of the source files, two empty lines, then one line per entry
// with its file, line number, call level, kind and name. The Logical Tree
// listing holds only the call levels that the level selection passes and
// indents each name by its call level.
#pragma once
#include <cstdio>
#include <string>

#include "source_set.h"
#include "trees.h"

namespace viewer {

inline constexpr int LISTING_FILE_FIELD = 15;  // characters of the file column

// The file column of an entry: its source file's name after the last "/"
// or "\", at most 15 characters; empty for an index outside the set.
std::string listing_file_field(const analyser::SourceSet& set, int file_index);

// One line of each listing, its newline included; empty for an entry the
// listing leaves out (the Logical Tree listing drops prototypes).
std::string physical_listing_line(const analyser::TreeEntry& entry, const analyser::SourceSet& set);
std::string logical_listing_line(const analyser::TreeEntry& entry, const analyser::SourceSet& set);

// Writes a listing into `out` (a nameless temporary file, for the
// printer) and flushes it. False when it could not be written completely.
bool write_physical_listing(const analyser::TreeLists& trees, const analyser::SourceSet& set,
                            std::FILE* out);
// The Logical Tree's listing holds the lines whose level passes the call
// level selection (level_passes).
bool write_logical_listing(const analyser::TreeLists& trees, const analyser::SourceSet& set,
                           int level_mode, int selected_level, std::FILE* out);

}  // namespace viewer
