// The viewer's plain text search: every occurrence on a line for find
// (F8), and whether a line holds the text for "String found in" (F6).
#pragma once
#include <cstdint>

namespace viewer {

inline constexpr int SEARCH_LIMIT = 132;

// Start positions of the non-overlapping occurrences of `pattern` in the
// first 132 characters of `text`. Empty when either is longer than 132
// characters or the pattern is longer than the text.
struct Occurrences {
  int count = 0;
  int16_t positions[SEARCH_LIMIT];
  bool any() const { return count > 0; }
  int last() const { return positions[count - 1]; }
};

Occurrences find_occurrences(const char* text, const char* pattern);

// Cheap form for callers that only ask whether there is one.
bool text_contains(const char* text, const char* pattern);

}  // namespace viewer
