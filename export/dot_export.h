// `velmor --export dot`: the call graph as a Graphviz digraph.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "call_graph.h"
#include "graph_part.h"
#include "source_set.h"

namespace exporter {

// Writes the digraph to `out`: a box per defined function labelled with its
// name and file:line, a cluster per source file; an edge per distinct
// caller-callee pair, dashed where the call closes a recursion; called
// macros as plain text in their file's cluster; names that no source
// defines as grey plain text (left out when `no_external`);
// functions main() does not reach in a lighter grey. With a `part`, only
// its nodes and the edges between them, the named nodes in bold, a title
// saying what was asked, and a "..." node for each bundle of edges cut
// (with how many nodes it stands for). Returns false when a write to `out`
// failed.
bool write_dot(std::FILE* out, const analyser::SourceSet& set, const CallGraph& graph,
               bool no_external, const GraphPart* part = nullptr);

// `text` as a quoted DOT string, its inside as dot_escaped gives it.
std::string dot_quoted(std::string_view text);

}  // namespace exporter
