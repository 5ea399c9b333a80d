// `velmor --export html`: the Logical Tree as one page to share, to be
// read in a browser with nothing beside it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "call_graph.h"
#include "source_set.h"
#include "trees.h"

namespace exporter {

// Writes the page to `out`: one HTML file holding its style, its script and
// its data (the Logical Tree, the functions with their callers and calls,
// and the source lines around every call, read from the sources now), and
// asking for nothing more (a content security policy forbids any load).
// Names and file names are data that the script shows as text, never as
// markup. Returns false when a write to `out` failed.
bool write_html(std::FILE* out, const analyser::TreeLists& lists, const analyser::SourceSet& set,
                const CallGraph& graph);

// `text` with the characters that mean something in HTML (& < > " ')
// written as character references, and control bytes spelled out as
// as_visible_utf8 does.
std::string html_escaped(std::string_view text);

// `json` made safe inside a <script> element: every "<" written as
// "\u003c", so no "</script>" or "<!--" can end or change the element.
std::string script_safe_json(std::string_view json);

}  // namespace exporter
