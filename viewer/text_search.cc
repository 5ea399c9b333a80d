// The plain text search for a pattern in a text of at most 132 characters:
// the start of every non-overlapping occurrence.
#include "text_search.h"

#include <cstring>

namespace viewer {

namespace {

// Length of s, but stops counting once it passes `cap`.
size_t bounded_length(const char* s, size_t cap) {
  const void* end = std::memchr(s, 0, cap + 1);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - s) : cap + 1;
}

}  // namespace

Occurrences find_occurrences(const char* text, const char* pattern) {
  Occurrences result;
  size_t text_len = bounded_length(text, SEARCH_LIMIT);
  size_t pattern_len = bounded_length(pattern, SEARCH_LIMIT);
  if (text_len > SEARCH_LIMIT || pattern_len > SEARCH_LIMIT || pattern_len > text_len)
    return result;
  if (pattern_len == 0) return result;
  size_t i = 0;
  while (i + pattern_len <= text_len && result.count < SEARCH_LIMIT) {
    if (std::memcmp(text + i, pattern, pattern_len) == 0) {
      result.positions[result.count++] = static_cast<int16_t>(i);
      i += pattern_len;
    } else {
      ++i;
    }
  }
  return result;
}

bool text_contains(const char* text, const char* pattern) {
  size_t text_len = bounded_length(text, SEARCH_LIMIT);
  size_t pattern_len = bounded_length(pattern, SEARCH_LIMIT);
  if (text_len > SEARCH_LIMIT || pattern_len > SEARCH_LIMIT || pattern_len > text_len ||
      pattern_len == 0)
    return false;
  for (size_t i = 0; i + pattern_len <= text_len; ++i)
    if (std::memcmp(text + i, pattern, pattern_len) == 0) return true;
  return false;
}

}  // namespace viewer
