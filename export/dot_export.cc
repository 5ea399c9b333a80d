// The Graphviz export of the call graph: nodes by source file in clusters,
// external names apart, then the edges. Node names are generated ("f3",
// "x0"), so no C or file name ever has to be a DOT identifier.
#include "dot_export.h"

#include <string>

#include "utf8_text.h"

namespace exporter {

namespace {

// Shown for functions main() does not reach and for external names.
constexpr const char* LIGHT = "gray60";
constexpr const char* EXTERNAL = "gray45";

// The part of a source name after its last "/", for short node labels.
std::string_view base_name(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string function_node(int32_t index) { return "f" + std::to_string(index); }
std::string external_node(int32_t index) { return "x" + std::to_string(index); }

void put_function(std::string& out, const analyser::SourceSet& set,
                  const CallGraph& graph, int32_t index) {
  const GraphFunction& f = graph.functions[index];
  const analyser::TreeEntry& d = *f.definition;
  std::string file = d.file_index >= 0 && d.file_index < set.count
                         ? std::string(base_name(set.names[d.file_index]))
                         : std::string("?");
  // "\n" inside a quoted DOT string is Graphviz's line break.
  std::string label = "\"" + dot_escaped(d.name) + "\\n" +
                      dot_escaped(file + ":" + std::to_string(d.line)) + "\"";
  out += "    " + function_node(index) + " [label=" + label;
  if (!f.reachable) out += std::string(", color=") + LIGHT + ", fontcolor=" + LIGHT;
  out += "];\n";
}

}  // namespace

std::string dot_escaped(std::string_view text) {
  std::string out;
  for (char c : as_valid_utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return out;
}

std::string dot_quoted(std::string_view text) {
  return "\"" + dot_escaped(text) + "\"";
}

bool write_dot(std::FILE* file, const analyser::SourceSet& set,
               const CallGraph& graph, bool no_external) {
  std::string out;
  out += "digraph calls {\n";
  out += "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=11];\n";
  out += "  node [shape=box, style=rounded, fontname=\"Helvetica\", fontsize=10];\n";
  out += "  edge [arrowsize=0.7];\n";
  for (int16_t source = 0; source < set.count; ++source) {
    bool opened = false;
    for (size_t i = 0; i < graph.functions.size(); ++i) {
      if (graph.functions[i].definition->file_index != source) continue;
      if (!opened) {
        out += "  subgraph cluster_" + std::to_string(source) + " {\n";
        out += "    label=" + dot_quoted(set.names[source]) + ";\n";
        out += "    color=gray70;\n";
        opened = true;
      }
      put_function(out, set, graph, static_cast<int32_t>(i));
    }
    if (opened) out += "  }\n";
  }
  // A definition whose file index names no source (a damaged data file
  // could hold one) still gets its node, outside the clusters.
  for (size_t i = 0; i < graph.functions.size(); ++i) {
    int16_t source = graph.functions[i].definition->file_index;
    if (source < 0 || source >= set.count)
      put_function(out, set, graph, static_cast<int32_t>(i));
  }
  if (!no_external)
    for (size_t i = 0; i < graph.externals.size(); ++i)
      out += "  " + external_node(static_cast<int32_t>(i)) +
             " [label=" + dot_quoted(graph.externals[i]) +
             ", shape=plaintext, fontcolor=" + EXTERNAL + "];\n";
  for (const GraphEdge& edge : graph.edges) {
    if (edge.external && no_external) continue;
    out += "  " + function_node(edge.caller) + " -> " +
           (edge.external ? external_node(edge.callee) : function_node(edge.callee));
    std::string style;
    if (edge.closes_recursion) style += "style=dashed";
    if (edge.external || !graph.functions[edge.caller].reachable)
      style += std::string(style.empty() ? "" : ", ") + "color=" +
               (edge.external ? EXTERNAL : LIGHT);
    if (!style.empty()) out += " [" + style + "]";
    out += ";\n";
  }
  out += "}\n";
  bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fflush(file) == 0 && written && !std::ferror(file);
}

}  // namespace exporter
