// The files a program's sources include (/HEADERS): each "#include" of
// every source looked up as a compiler does, the files found added to the
// SourceSet after the named ones, each once however often it is included.
#pragma once
#include <string>

#include "source_set.h"

namespace analyser {

// What an "#include" line names: the name between the quotes or the angle
// brackets, and which of the two it was. False when the line (a
// preprocessor line, "#" first after blanks) is no include of a name.
struct IncludedName {
  std::string name;
  bool quoted = false;
};
bool parse_include_line(const char* line, size_t length, IncludedName& out);

// Reads every source of `set` for its includes and every file found for
// its own, breadth first: each file found joins the names (once, whatever
// path reached it; a named source included again stays where it is) and
// each include is noted in `set.includes`. Quoted includes not found are
// counted in `set.missing_includes`; a file that cannot be read includes
// nothing. With more names than the set holds the rest are left out, and
// with more than MAX_SOURCES names, or a name longer than a slot of the
// original layout, the set takes the wide layout of /MANY. Does nothing
// without /HEADERS.
void gather_included_files(SourceSet& set);

// Without /HEADERS but with /REFS: the named sources read for the macros
// that paste (set.pasting_macros), as gather_included_files reads them.
void gather_pasting_macros(SourceSet& set);

}  // namespace analyser
