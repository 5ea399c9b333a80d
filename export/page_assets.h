// The fixed parts of the page that --export html writes, made at build
// time from export/page/: the markup (with the places @TITLE@, @STYLE@,
// @DATA@, @SCRIPT@ and @SCRIPT_HASH@ to fill), the style, the script, and
// the SHA-256 digest of the script element's text in hexadecimal.
#pragma once

namespace exporter {

extern const char* const PAGE_HTML;
extern const char* const PAGE_CSS;
extern const char* const PAGE_JS;
extern const char* const PAGE_JS_SHA256;

}  // namespace exporter
