// Takes a part of the call graph by two breadth-first walks, one along the
// calls from the --from name and one against them from the --to name, and
// notes at the edge of each walk how many nodes it left out.
#include "graph_part.h"

#include <cstring>
#include <deque>

#include "shown_names.h"

namespace exporter {

namespace {

// The nodes as one number each: functions, then macros, then externals.
struct FlatNodes {
  size_t functions, macros, externals;

  explicit FlatNodes(const CallGraph& g)
      : functions(g.functions.size()), macros(g.macros.size()), externals(g.externals.size()) {}
  size_t size() const { return functions + macros + externals; }
  size_t id(GraphNode n) const {
    size_t i = static_cast<size_t>(n.index);
    switch (n.kind) {
      case CalleeKind::FUNCTION:
        return i;
      case CalleeKind::MACRO:
        return functions + i;
      case CalleeKind::EXTERNAL:
        break;
    }
    return functions + macros + i;
  }
  GraphNode node(size_t id) const {
    if (id < functions) return {CalleeKind::FUNCTION, static_cast<int32_t>(id)};
    if (id < functions + macros) return {CalleeKind::MACRO, static_cast<int32_t>(id - functions)};
    return {CalleeKind::EXTERNAL, static_cast<int32_t>(id - functions - macros)};
  }
};

constexpr int UNSEEN = -1;

// Levels from `starts` along `next` (node id to neighbour ids), to `depth`.
std::vector<int> walk(const std::vector<size_t>& starts,
                      const std::vector<std::vector<size_t>>& next, int depth) {
  std::vector<int> level(next.size(), UNSEEN);
  std::deque<size_t> pending;
  for (size_t s : starts) {
    level[s] = 0;
    pending.push_back(s);
  }
  while (!pending.empty()) {
    size_t n = pending.front();
    pending.pop_front();
    if (level[n] >= depth) continue;
    for (size_t m : next[n])
      if (level[m] == UNSEEN) {
        level[m] = level[n] + 1;
        pending.push_back(m);
      }
  }
  return level;
}

}  // namespace

bool GraphPart::holds(GraphNode n) const {
  const std::vector<bool>& list = n.kind == CalleeKind::FUNCTION ? functions
                                  : n.kind == CalleeKind::MACRO  ? macros
                                                                 : externals;
  return n.index >= 0 && static_cast<size_t>(n.index) < list.size() && list[n.index];
}

const char* node_name(const CallGraph& graph, GraphNode node) {
  switch (node.kind) {
    case CalleeKind::FUNCTION:
      return graph.functions[node.index].definition->name;
    case CalleeKind::MACRO:
      return graph.macros[node.index]->name;
    case CalleeKind::EXTERNAL:
      break;
  }
  return graph.externals[node.index];
}

bool select_part(const CallGraph& graph, const std::string& from, const std::string& to, int depth,
                 bool no_external, GraphPart& part, std::string& error) {
  const FlatNodes flat(graph);
  auto counted = [&](size_t id) { return !no_external || id < flat.functions + flat.macros; };
  std::vector<std::vector<size_t>> callees(flat.size()), callers(flat.size());
  for (const GraphEdge& e : graph.edges) {
    size_t caller = flat.id({CalleeKind::FUNCTION, e.caller});
    size_t callee = flat.id({e.callee_kind, e.callee});
    if (!counted(callee)) continue;
    callees[caller].push_back(callee);
    callers[callee].push_back(caller);
  }

  part = GraphPart{};
  part.from = from;
  part.to = to;
  part.depth = depth;
  auto starts_of = [&](const std::string& name, std::vector<size_t>& starts) {
    for (size_t id = 0; id < flat.size(); ++id)
      if (counted(id) && name == node_name(graph, flat.node(id))) {
        starts.push_back(id);
        part.named.push_back(flat.node(id));
      }
    if (starts.empty())
      error = "  " + text::shown_name(name) + ": no function of that name is defined or called";
    return !starts.empty();
  };
  std::vector<size_t> from_starts, to_starts;
  if (!from.empty() && !starts_of(from, from_starts)) return false;
  if (!to.empty() && !starts_of(to, to_starts)) return false;

  std::vector<int> down = walk(from_starts, callees, depth);
  std::vector<int> up = walk(to_starts, callers, depth);
  std::vector<bool> in(flat.size(), false);
  for (size_t id = 0; id < flat.size(); ++id) {
    in[id] = down[id] != UNSEEN || up[id] != UNSEEN;
    part.nodes += in[id];
  }
  part.functions.assign(in.begin(), in.begin() + flat.functions);
  part.macros.assign(in.begin() + flat.functions, in.begin() + flat.functions + flat.macros);
  part.externals.assign(in.begin() + flat.functions + flat.macros, in.end());

  // A node at the last level of a walk keeps the rest of its edges in that
  // direction out of the part, as one bundle.
  auto cut = [&](size_t id, const std::vector<std::vector<size_t>>& next, bool toward_callers) {
    int32_t count = 0;
    for (size_t m : next[id]) count += !in[m];
    if (count > 0) part.cuts.push_back(CutBundle{flat.node(id), toward_callers, count});
  };
  for (size_t id = 0; id < flat.size(); ++id) {
    if (down[id] == depth) cut(id, callees, false);
    if (up[id] == depth) cut(id, callers, true);
  }
  return true;
}

}  // namespace exporter
