// Builds the call graph from the Physical Tree: definitions become
// functions, the calls of each body become distinct edges, callers are
// gathered from the edges, and a walk from main() marks what it reaches.
#include "call_graph.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace exporter {

namespace {

using analyser::TreeEntry;

bool is_call(const TreeEntry& e) {
  return e.kind == analyser::CALL || e.kind == analyser::RECUR;
}

// An edge's key: caller, callee and whether the callee is external.
uint64_t edge_key(int32_t caller, int32_t callee, bool external) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(caller)) << 32) |
         (static_cast<uint64_t>(static_cast<uint32_t>(callee)) << 1) |
         (external ? 1u : 0u);
}

void mark_reachable(CallGraph& graph, int32_t start) {
  std::vector<std::vector<int32_t>> callees(graph.functions.size());
  for (const GraphEdge& edge : graph.edges)
    if (!edge.external) callees[edge.caller].push_back(edge.callee);
  std::vector<int32_t> pending{start};
  graph.functions[start].reachable = true;
  while (!pending.empty()) {
    int32_t f = pending.back();
    pending.pop_back();
    for (int32_t g : callees[f])
      if (!graph.functions[g].reachable) {
        graph.functions[g].reachable = true;
        pending.push_back(g);
      }
  }
}

}  // namespace

CallGraph build_call_graph(const analyser::TreeLists& lists) {
  CallGraph graph;
  std::unordered_map<std::string_view, int32_t> defined;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == analyser::DEFN) {
      defined.try_emplace(e->name, static_cast<int32_t>(graph.functions.size()));
      graph.functions.push_back(GraphFunction{e, {}, {}, false});
    }

  std::unordered_map<std::string_view, int32_t> external_index;
  std::unordered_map<uint64_t, size_t> edge_index;
  std::vector<std::unordered_set<std::string_view>> called(graph.functions.size());
  int32_t current = -1;  // the function whose body run is being read
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->kind == analyser::DEFN) {
      ++current;
      continue;
    }
    if (current < 0 || !is_call(*e)) continue;
    if (called[current].insert(e->name).second)
      graph.functions[current].calls.push_back(e->name);
    auto def = defined.find(e->name);
    bool external = def == defined.end();
    int32_t callee;
    if (external) {
      auto [it, added] = external_index.try_emplace(
          e->name, static_cast<int32_t>(graph.externals.size()));
      if (added) graph.externals.push_back(e->name);
      callee = it->second;
    } else {
      callee = def->second;
    }
    auto [it, added] =
        edge_index.try_emplace(edge_key(current, callee, external), graph.edges.size());
    if (added) graph.edges.push_back(GraphEdge{current, callee, external, false});
    if (e->kind == analyser::RECUR) graph.edges[it->second].closes_recursion = true;
  }

  for (const GraphEdge& edge : graph.edges)
    if (!edge.external)
      graph.functions[edge.callee].callers.push_back(
          graph.functions[edge.caller].definition->name);
  // Callers are names: two same-named callers (static functions of two
  // files) are listed once.
  for (GraphFunction& f : graph.functions) {
    std::unordered_set<std::string_view> seen;
    std::vector<const char*> once;
    for (const char* name : f.callers)
      if (seen.insert(name).second) once.push_back(name);
    f.callers = std::move(once);
  }

  auto main_definition = defined.find("main");
  if (main_definition != defined.end()) mark_reachable(graph, main_definition->second);
  return graph;
}

}  // namespace exporter
