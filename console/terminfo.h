// One question to the terminal database, kept apart because its header
// defines macros (lines, columns, ...) that clash with ordinary names.
#pragma once

namespace console {

// The string capability of the current curses terminal, or nullptr.
const char* terminfo_string(const char* capability);

}  // namespace console
