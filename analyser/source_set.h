// The SourceSet: the named source files of one program, in file-index order.
#pragma once
#include <cstdint>

namespace analyser {

inline constexpr int MAX_SOURCES = 20;
inline constexpr int NAME_SLOT = 40;  // 39 characters and a zero byte

struct SourceSet {
  int16_t count = 0;
  char names[MAX_SOURCES][NAME_SLOT] = {};
  bool no_recursion_check = false;
  bool brief = false;  // "/BRIEF": each body copied under its first call only
  bool refs = false;   // "/REFS": names of functions used without a call count
};

// Sets the switch for a word holding "/NORECUR", "/BRIEF" or "/REFS", else stores at most 39
// characters of the word in the next slot and counts it. Past the 20th
// name nothing is stored but the count still grows, so the caller checks
// the count after each call (count > MAX_SOURCES: too many). Cannot fail.
void add_source_name(SourceSet& set, const char* word);

}  // namespace analyser
