// Text that export formats can carry: names and file names are bytes as
// the sources hold them, while JSON and Graphviz want UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace exporter {

// `bytes` unchanged where it is valid UTF-8; every byte that does not
// belong to a valid sequence becomes the four characters "\xHH" (upper-case
// hex), so the result is always valid UTF-8 and the byte can be read back.
// Cannot fail (std::bad_alloc aside).
std::string as_valid_utf8(std::string_view bytes);

// `bytes` as as_valid_utf8 makes it, with every control character spelled
// out the same way: bytes 0 to 31 and 127 as "\xHH", and a C1 control
// (U+0080 to U+009F) as its two bytes "\xC2\xHH". For text that a
// terminal may show (a document written to standard output), so no byte
// of a name can drive it. Cannot fail (std::bad_alloc aside).
std::string as_visible_utf8(std::string_view bytes);

// The same text written into `out` (replacing what it held), so a caller
// that reuses one string allocates nothing once it is large enough.
void put_valid_utf8(std::string_view bytes, std::string& out);

}  // namespace exporter
