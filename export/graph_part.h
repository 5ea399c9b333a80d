// A part of the call graph around named functions: what one calls and who
// calls another, each to a number of levels, so that a program of
// thousands of functions can be drawn a piece at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "call_graph.h"

namespace exporter {

// One node of the call graph: a function, a called macro or an external
// name, as its kind and its index in that list of the graph.
struct GraphNode {
  CalleeKind kind = CalleeKind::FUNCTION;
  int32_t index = 0;
};

// The edges of one node that lead out of the part, drawn as one "..."
// node: the callees past the depth of `from`, or the callers past the
// depth of `to`.
struct CutBundle {
  GraphNode node;
  bool callers = false;  // false: callees left out; true: callers
  int32_t count = 0;     // distinct nodes left out
};

struct GraphPart {
  std::string from, to;  // as asked (empty: not asked)
  int depth = 0;
  // Membership by node, as the graph's lists are indexed.
  std::vector<bool> functions, macros, externals;
  std::vector<GraphNode> named;  // the nodes --from and --to name
  std::vector<CutBundle> cuts;   // in node order: functions, then others
  size_t nodes = 0;              // nodes in the part, "..." ones left out

  bool holds(GraphNode n) const;
  bool holds_callee(const GraphEdge& e) const { return holds({e.callee_kind, e.callee}); }
};

// What to take: the nodes `from` reaches by calls and references in at
// most `depth` steps, and those that reach `to` in at most `depth` steps
// (an empty name takes nothing). Every node of a name counts (static
// functions of several files). Names no source defines are nodes too,
// unless `no_external`. Returns false with `error` ("  NAME: ...") when a
// name given names no node.
bool select_part(const CallGraph& graph, const std::string& from, const std::string& to, int depth,
                 bool no_external, GraphPart& part, std::string& error);

// The name a node is drawn with.
const char* node_name(const CallGraph& graph, GraphNode node);

}  // namespace exporter
