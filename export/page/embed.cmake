# Writes OUTPUT, a C++ source holding the page's markup, style and script
# (page.html, page.css, page.js in DIR) as the strings page_assets.h
# declares, so the program carries its page with nothing beside it.
set(text "// Made by export/page/embed.cmake from export/page/: edit those files.\n")
string(APPEND text "#include \"page_assets.h\"\n\nnamespace exporter {\n\n")
foreach(pair "PAGE_HTML;page.html" "PAGE_CSS;page.css" "PAGE_JS;page.js")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${DIR}/${file}" content)
  string(APPEND text "const char* const ${name} = R\"velmor_page(${content})velmor_page\";\n")
endforeach()
# The digest of the script element's text as the page holds it (its lines
# between the tags), for the page's content security policy.
file(READ "${DIR}/page.js" script)
string(SHA256 digest "\n${script}\n")
string(APPEND text "const char* const PAGE_JS_SHA256 = \"${digest}\";\n")
string(APPEND text "\n}  // namespace exporter\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
