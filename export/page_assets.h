// The fixed parts of the page that --export html writes, made at build
// time from export/page/: the markup (with the places @TITLE@, @STYLE@,
// @DATA@ and @SCRIPT@ to fill), the style and the script.
#pragma once

namespace exporter {

extern const char* const PAGE_HTML;
extern const char* const PAGE_CSS;
extern const char* const PAGE_JS;

}  // namespace exporter
