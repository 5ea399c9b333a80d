// The Graphviz export of the call graph: nodes by source file in clusters,
// external names apart, then the edges. Node names are generated ("f3",
// "x0"), so no C or file name ever has to be a DOT identifier.
#include "dot_export.h"

#include <string>

#include "utf8_text.h"

namespace exporter {

namespace {
std::string dot_escaped(std::string_view text);

// Shown for functions main() does not reach and for external names.
constexpr const char* LIGHT = "gray60";
constexpr const char* EXTERNAL = "gray45";

// The part of a source name after its last "/", for short node labels.
std::string_view base_name(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string function_node(int32_t index) { return "f" + std::to_string(index); }
std::string macro_node(int32_t index) { return "m" + std::to_string(index); }
std::string external_node(int32_t index) { return "x" + std::to_string(index); }

std::string node_id(GraphNode node) {
  switch (node.kind) {
    case CalleeKind::FUNCTION:
      return function_node(node.index);
    case CalleeKind::MACRO:
      return macro_node(node.index);
    case CalleeKind::EXTERNAL:
      break;
  }
  return external_node(node.index);
}

bool in_set(const analyser::SourceSet& set, int file_index) {
  return file_index >= 0 && file_index < set.count;
}

// What is drawn: the whole graph, or a part of it.
struct Drawn {
  const analyser::SourceSet& set;
  const CallGraph& graph;
  bool no_external;
  const GraphPart* part;

  bool holds(GraphNode n) const {
    if (n.kind == CalleeKind::EXTERNAL && no_external) return false;
    return part == nullptr || part->holds(n);
  }
  // A node that --from or --to names, drawn in bold.
  bool named(GraphNode n) const {
    if (part == nullptr) return false;
    for (const GraphNode& m : part->named)
      if (m.kind == n.kind && m.index == n.index) return true;
    return false;
  }
};

// "name\nfile:line" for a definition: "\n" inside a quoted DOT string is
// Graphviz's line break.
std::string definition_label(const analyser::SourceSet& set, const analyser::TreeEntry& d) {
  std::string file = in_set(set, d.file_index) ? std::string(base_name(set.names[d.file_index]))
                                               : std::string("?");
  return "\"" + dot_escaped(d.name) + "\\n" + dot_escaped(file + ":" + std::to_string(d.line)) +
         "\"";
}

const char* BOLD = ", penwidth=2, fontname=\"Helvetica-Bold\"";

void put_function(std::string& out, const Drawn& d, size_t index) {
  const GraphFunction& f = d.graph.functions[index];
  out += "    " + function_node(static_cast<int32_t>(index)) +
         " [label=" + definition_label(d.set, *f.definition);
  if (!f.reachable) out += std::string(", color=") + LIGHT + ", fontcolor=" + LIGHT;
  if (d.named({CalleeKind::FUNCTION, static_cast<int32_t>(index)})) out += BOLD;
  out += "];\n";
}

void put_macro(std::string& out, const Drawn& d, size_t index) {
  out += "    " + macro_node(static_cast<int32_t>(index)) +
         " [label=" + definition_label(d.set, *d.graph.macros[index]) + ", shape=plaintext";
  if (d.named({CalleeKind::MACRO, static_cast<int32_t>(index)})) out += BOLD;
  out += "];\n";
}

// The title of a part: what was asked.
std::string part_title(const GraphPart& part) {
  std::string title;
  if (!part.from.empty()) title += "what " + part.from + " calls";
  if (!part.to.empty()) title += std::string(title.empty() ? "" : ", ") + "who calls " + part.to;
  return title + ", " + std::to_string(part.depth) + (part.depth == 1 ? " level" : " levels");
}

// One "..." node per bundle of edges that leave the part, with its edge.
void put_cuts(std::string& out, const GraphPart& part) {
  for (size_t i = 0; i < part.cuts.size(); ++i) {
    const CutBundle& cut = part.cuts[i];
    std::string cut_node = "c" + std::to_string(i);
    std::string left_out = std::to_string(cut.count) +
                           (cut.callers ? " more caller" : " more callee");
    if (cut.count != 1) left_out += 's';
    out += "  " + cut_node + " [label=\"...\\n" + left_out +
           "\", shape=plaintext, fontcolor=" + LIGHT + "];\n";
    out += "  " +
           (cut.callers ? cut_node + " -> " + node_id(cut.node)
                        : node_id(cut.node) + " -> " + cut_node) +
           " [style=dotted, color=" + LIGHT + "];\n";
  }
}

// `text` for the inside of a quoted DOT string: valid UTF-8
// (as_valid_utf8), quotes and backslashes escaped, and every control byte
// (0 to 31, 127, and both bytes of a C1 control U+0080 to U+009F) shown as
// "\xHH" like a stray byte, so no byte of a name can drive a terminal.
std::string dot_escaped(std::string_view text) {
  std::string out;
  for (char c : as_visible_utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string dot_quoted(std::string_view text) { return "\"" + dot_escaped(text) + "\""; }

bool write_dot(std::FILE* file, const analyser::SourceSet& set, const CallGraph& graph,
               bool no_external, const GraphPart* part) {
  const Drawn d{set, graph, no_external, part};
  auto function = [](size_t i) { return GraphNode{CalleeKind::FUNCTION, static_cast<int32_t>(i)}; };
  auto macro = [](size_t i) { return GraphNode{CalleeKind::MACRO, static_cast<int32_t>(i)}; };
  std::string out;
  out += "digraph calls {\n";
  out += "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=11";
  if (part != nullptr) out += ", labelloc=t, label=" + dot_quoted(part_title(*part));
  out += "];\n";
  out += "  node [shape=box, style=rounded, fontname=\"Helvetica\", fontsize=10];\n";
  out += "  edge [arrowsize=0.7];\n";
  for (int16_t source = 0; source < set.count; ++source) {
    std::string cluster;
    for (size_t i = 0; i < graph.functions.size(); ++i)
      if (graph.functions[i].definition->file_index == source && d.holds(function(i)))
        put_function(cluster, d, i);
    for (size_t i = 0; i < graph.macros.size(); ++i)
      if (graph.macros[i]->file_index == source && d.holds(macro(i))) put_macro(cluster, d, i);
    if (cluster.empty()) continue;
    out += "  subgraph cluster_" + std::to_string(source) + " {\n";
    out += "    label=" + dot_quoted(set.names[source]) + ";\n";
    out += "    color=gray70;\n";
    out += cluster + "  }\n";
  }
  // A definition whose file index names no source (a damaged data file
  // could hold one) still gets its node, outside the clusters.
  for (size_t i = 0; i < graph.functions.size(); ++i)
    if (!in_set(set, graph.functions[i].definition->file_index) && d.holds(function(i)))
      put_function(out, d, i);
  for (size_t i = 0; i < graph.macros.size(); ++i)
    if (!in_set(set, graph.macros[i]->file_index) && d.holds(macro(i))) put_macro(out, d, i);
  for (size_t i = 0; i < graph.externals.size(); ++i) {
    GraphNode external{CalleeKind::EXTERNAL, static_cast<int32_t>(i)};
    if (!d.holds(external)) continue;
    out += "  " + external_node(external.index) + " [label=" + dot_quoted(graph.externals[i]) +
           ", shape=plaintext, fontcolor=" + EXTERNAL + (d.named(external) ? BOLD : "") + "];\n";
  }
  for (const GraphEdge& edge : graph.edges) {
    bool external = edge.callee_kind == CalleeKind::EXTERNAL;
    if (!d.holds(function(edge.caller)) || !d.holds({edge.callee_kind, edge.callee})) continue;
    out += "  " + function_node(edge.caller) + " -> " + node_id({edge.callee_kind, edge.callee});
    std::string style;
    if (edge.closes_recursion)
      style += "style=dashed";
    else if (edge.reference_only)
      style += "style=dotted";
    if (external || !graph.functions[edge.caller].reachable)
      style += std::string(style.empty() ? "" : ", ") + "color=" + (external ? EXTERNAL : LIGHT);
    if (!style.empty()) out += " [" + style + "]";
    out += ";\n";
  }
  if (part != nullptr) put_cuts(out, *part);
  out += "}\n";
  bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fflush(file) == 0 && written && !std::ferror(file);
}

}  // namespace exporter
