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

// The same text written into `out` (replacing what it held), so a caller
// that reuses one string allocates nothing once it is large enough.
void put_valid_utf8(std::string_view bytes, std::string& out);

}  // namespace exporter
