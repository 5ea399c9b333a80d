// The SourceSet: the named source files of one program, in file-index
// order, and the switches of the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace analyser {

inline constexpr int MAX_SOURCES = 20;                // files of a program without /MANY
inline constexpr int NAME_SLOT = 40;                  // 39 characters and a zero byte
inline constexpr int MAX_MANY_SOURCES = 32767;        // with /MANY: what a file index holds
inline constexpr int MAX_MANY_NAME = 255;             // characters of a name with /MANY
inline constexpr int NAME_BYTES = MAX_MANY_NAME + 1;  // room for any name and its zero

// The names in file-index order; names[i] is the zero-terminated name of
// file i.
struct SourceNames {
  std::vector<std::string> text;
  const char* operator[](size_t i) const { return text[i].c_str(); }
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
};

// The switch words: "/NORECUR", "/BRIEF" and "/REFS" wherever they stand in
// a word, "/MANY" as a word of its own, "/ROOT=" at the start of one.
bool is_switch_word(const char* word);

// Sets the switches a switch word names (the root is the text after
// "/ROOT="), else appends the word as the next name. Appends nothing past
// MAX_MANY_SOURCES names and returns false then; the caller checks the
// limits of the run. Cannot fail otherwise.
bool add_source_name(SourceSet& set, const char* word);

// The name of the function the Logical Tree grows from: the root, or main.
inline const char* root_name(const SourceSet& set) {
  return set.root.empty() ? "main" : set.root.c_str();
}

}  // namespace analyser
