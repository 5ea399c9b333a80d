// `velmor --export json`: both trees and the call graph as one JSON
// document, for editors, scripts and checks.
#pragma once
#include <cstdio>

#include "call_graph.h"
#include "graph_part.h"
#include "source_set.h"
#include "trees.h"

namespace exporter {

// Writes the document to `out`:
//   {"sources": [names in SourceSet order],
//    "physical": [{"kind", "name", "file", "line"} per entry],
//    "logical": [{"level", "kind", "name", "file", "line"[, "seen": true]}],
//    "functions": [{"name", "file", "line", "calls", "called_by"}]}
// `file` is an index into "sources"; kinds are lower-case words. Names
// that are not valid UTF-8 are spelled as as_valid_utf8 does. Records are
// written one at a time, so a tree of millions of nodes needs no document
// in memory. Returns false when a write to `out` failed.
bool write_json(std::FILE* out, const analyser::TreeLists& lists, const analyser::SourceSet& set,
                const CallGraph& graph);

// Writes a part of the call graph to `out`:
//   {"sources": [...],
//    "part": {"from": name or null, "to": name or null, "depth": N},
//    "functions": [{"name", "file", "line", "calls", "called_by"[, "refs"]}],
//    "macros": [{"name", "file", "line"}], "externals": [names],
//    "cut": [{"name", "left_out": "callees" or "callers", "count"}]}
// holding the part's nodes only; a function's lists name the nodes of the
// part it calls, refers to only, or is called by; "cut" says, per node at
// the edge of the part, how many nodes past it were left out. Returns
// false when a write to `out` failed.
bool write_json_part(std::FILE* out, const analyser::SourceSet& set, const CallGraph& graph,
                     const GraphPart& part);

// The kind's word in the export formats: "call", "defn", "macro", "recur",
// "goto", "label" ("proto", or "unknown" for a code no kind has).
const char* kind_word(int kind);

}  // namespace exporter
