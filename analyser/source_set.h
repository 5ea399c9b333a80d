// The SourceSet: the named source files of one program, in file-index
// order, and the switches of the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace analyser {

inline constexpr int MAX_SOURCES = 20;                // files of a program without /MANY
inline constexpr int NAME_SLOT = 40;                  // 39 characters and a zero byte
inline constexpr int MAX_MANY_SOURCES = 32767;        // with /MANY: what a file index holds
inline constexpr int MAX_MANY_NAME = 255;             // characters of a name with /MANY
inline constexpr int NAME_BYTES = MAX_MANY_NAME + 1;  // room for any name and its zero

// One "#include" of a source, as looked up: the file that holds it, the
// name as written with its opening quote or "<", and the file it found
// (an index into the SourceSet).
struct IncludeLink {
  int16_t includer = 0;
  int16_t file = 0;
  std::string spelled;
};

// The names in file-index order; names[i] is the zero-terminated name of
// file i.
struct SourceNames {
  std::vector<std::string> text;
  const char* operator[](size_t i) const { return text[i].c_str(); }
};

// A file time at full precision.
struct Stamp {
  std::time_t seconds = 0;
  long nanoseconds = 0;
};

inline bool operator<(const Stamp& a, const Stamp& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds;
  return a.nanoseconds < b.nanoseconds;
}

// What the file system said of a source when it was opened for reading:
// the trees made from that reading hold what the file was then, whatever
// happens to it later in the run.
struct SourceFacts {
  bool known = false;  // false until the source is opened
  int64_t size = 0;
  Stamp modified;  // mtime: can be set back by a copy, an archive, a touch
  Stamp changed;   // ctime: set by the system at every change, never back
};

struct SourceSet {
  int16_t count = 0;
  SourceNames names;
  bool no_recursion_check = false;
  bool brief = false;  // "/BRIEF": each body copied under its first call only
  bool refs = false;   // "/REFS": names of functions used without a call count
  bool many = false;   // "/MANY": up to 32,767 files, names up to 255 characters
  // "/ROOT=name": the function the Logical Tree grows from; empty for main().
  std::string root;
  // "/ROOT=FILE:NAME": the file, as named, whose definition of the root is
  // meant; empty when /ROOT= names a function only.
  std::string root_file;
  // "/HEADERS": included files are read too; "/I=DIR" names the folders
  // looked in, in order (and implies /HEADERS).
  bool headers = false;
  std::vector<std::string> include_dirs;
  // With /HEADERS, once the included files are found: the first `named`
  // names are those the user gave, the rest the files they include; every
  // include found, and how many quoted ones were not.
  int16_t named = 0;
  std::vector<IncludeLink> includes;
  int32_t missing_includes = 0;
  // The function-like macros of every file whose text pastes ("##"), so
  // that their uses are known before a later file defines them.
  std::vector<std::string> pasting_macros;
};

// The switch words: "/NORECUR", "/BRIEF" and "/REFS" wherever they stand in
// a word, "/MANY" and "/HEADERS" as words of their own, "/ROOT=" and "/I="
// at the start of one.
bool is_switch_word(const char* word);

// Sets the switches a switch word names (the root is the text after
// "/ROOT=", a folder the text after "/I="), else appends the word as the next name. Appends nothing
// past MAX_MANY_SOURCES names and returns false then; the caller checks the limits of the run.
// Cannot fail otherwise.
bool add_source_name(SourceSet& set, const char* word);

// The name of the function the Logical Tree grows from: the root, or main.
inline const char* root_name(const SourceSet& set) {
  return set.root.empty() ? "main" : set.root.c_str();
}

}  // namespace analyser
