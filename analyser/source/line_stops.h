// Finding where a source line stops (its line end, or a NUL byte the
// scanner reads as a blank) sixteen bytes at a time with SSE2 where the
// processor has it (every x86-64), eight bytes to a word elsewhere.
#pragma once
#include <cstddef>

namespace analyser {

// The index of the first "\n", "\r" or NUL byte in `text` (of `length`
// bytes), or `length` when there is none.
size_t find_line_stop(const unsigned char* text, size_t length);

// The same eight bytes to a word, whatever the processor: the search above
// where SSE2 is missing, and the one its tests hold it to.
size_t find_line_stop_words(const unsigned char* text, size_t length);

}  // namespace analyser
