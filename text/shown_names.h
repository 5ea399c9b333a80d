// Names made safe for a terminal: a file name or command-file word comes
// from whoever wrote the tree, and printed as it is its escape sequences
// would retitle, recolour or clear the user's terminal.
#pragma once
#include <string>
#include <string_view>

namespace text {

// `name` with every control byte written visibly: bytes 0 to 31 as "^@" to
// "^_" ("^[" for Esc), byte 127 as "^?", and every byte above 127 that is
// not part of valid UTF-8, or that encodes a C1 control (U+0080 to U+009F),
// as "\xHH". Valid UTF-8 otherwise stays as it is. Cannot fail
// (std::bad_alloc aside).
std::string shown_name(std::string_view name);

}  // namespace text
