// Builds the call graph from the Physical Tree: definitions become
// functions, the calls of each body become distinct edges, callers are
// gathered from the edges, and a walk from main() marks what it reaches.
#include "call_graph.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "fatal.h"
#include "trees/call_rule.h"
#include "trees/index_table.h"

namespace exporter {

namespace {

using analyser::TreeEntry;

bool is_call(const TreeEntry& e) { return e.kind == analyser::CALL || e.kind == analyser::RECUR; }

// An edge's key: caller, callee and the callee's kind.
uint64_t edge_key(int32_t caller, int32_t callee, CalleeKind kind) {
  // The caller takes the upper 32 bits, the callee the bits from 2 up, the kind the lowest two.
  // Caller 1, callee 3 and MACRO (1) give 2^32 + 12 + 1. A callee index must stay below 2^30 to
  // keep out of the caller's bits.
  return (static_cast<uint64_t>(static_cast<uint32_t>(caller)) << 32) |
         (static_cast<uint64_t>(static_cast<uint32_t>(callee)) << 2) | static_cast<uint64_t>(kind);
}

// Index of `key` in `list`, appending `item` when `key` is new.
template <typename T>
int32_t index_of(std::unordered_map<std::string_view, int32_t>& indices, std::vector<T>& list,
                 std::string_view key, T item) {
  // The list's size before the append is the index the new item will get. The map keeps only a
  // view of the key, so the name must outlive it.
  auto [it, added] = indices.try_emplace(key, static_cast<int32_t>(list.size()));
  if (added) list.push_back(item);
  return it->second;
}

// Walks with its own stack instead of recursion, so a long call chain costs no call depth.
// Reference edges are followed like calls.
void mark_reachable(CallGraph& graph, int32_t start) {
  std::vector<std::vector<int32_t>> callees(graph.functions.size());
  for (const GraphEdge& edge : graph.edges)
    if (edge.callee_kind == CalleeKind::FUNCTION) callees[edge.caller].push_back(edge.callee);
  std::vector<int32_t> pending{start};
  graph.functions[start].reachable = true;
  while (!pending.empty()) {
    int32_t f = pending.back();
    pending.pop_back();
    for (int32_t g : callees[f])
      if (!graph.functions[g].reachable) {
        // Marked when pushed, not when popped: each function enters the stack once, and recursive
        // calls cannot loop forever.
        graph.functions[g].reachable = true;
        pending.push_back(g);
      }
  }
}

}  // namespace

CallGraph build_call_graph(const analyser::TreeLists& lists, const analyser::SourceSet& set) {
  CallGraph graph;
  std::unordered_map<const TreeEntry*, int32_t> function_of;
  // Each name's macros in Physical Tree order: a file's own #define of a
  // name (a MIN of each file) is the one its calls use, as for functions.
  std::unordered_map<std::string_view, std::vector<const TreeEntry*>> macro_definitions;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    if (e->kind == analyser::DEFN) {
      function_of.try_emplace(e, static_cast<int32_t>(graph.functions.size()));
      graph.functions.push_back(GraphFunction{e, {}, {}, {}, false});
    } else if (e->kind == analyser::MACRO) {
      macro_definitions[e->name].push_back(e);
    }
  analyser::IndexTable definitions;
  if (!analyser::build_index_table(lists, definitions))
    analyser::report_and_exit(analyser::INDEX_FAILED_MESSAGE);

  std::unordered_map<const TreeEntry*, int32_t> macro_index;
  std::unordered_map<std::string_view, int32_t> external_index;
  std::unordered_map<uint64_t, size_t> edge_index;
  std::vector<std::unordered_set<std::string_view>> called(graph.functions.size());
  std::vector<std::unordered_set<std::string_view>> referred(graph.functions.size());
  int32_t current = -1;  // the function whose body run is being read
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->kind == analyser::DEFN) {
      ++current;
      continue;
    }
    bool reference = e->kind == analyser::REF;
    if (current < 0 || !(is_call(*e) || reference)) continue;
    // A file starts outside every function.
    if (e->file_index != graph.functions[current].definition->file_index) continue;
    if (reference) {
      if (referred[current].insert(e->name).second)
        graph.functions[current].refs.push_back(e->name);
    } else if (called[current].insert(e->name).second) {
      graph.functions[current].calls.push_back(e->name);
    }
    CalleeKind kind = CalleeKind::FUNCTION;
    int32_t callee;
    auto macro = e->target == analyser::CALLS_MEMBER ? macro_definitions.end()
                                                     : macro_definitions.find(e->name);
    if (const TreeEntry* def = analyser::resolve_entry(*e, definitions)) {
      callee = function_of.at(def);
    } else if (macro != macro_definitions.end()) {
      kind = CalleeKind::MACRO;
      const std::vector<const TreeEntry*>& list = macro->second;
      size_t chosen = analyser::definition_for_call(
          size_t{0}, list.size(), e->file_index, [&](size_t d) { return list[d]->file_index; },
          [&](size_t d) { return d + 1; });
      auto [at, added] = macro_index.try_emplace(list[chosen], graph.macros.size());
      if (added) graph.macros.push_back(list[chosen]);
      callee = at->second;
    } else {
      kind = CalleeKind::EXTERNAL;
      callee = index_of(external_index, graph.externals, e->name, e->name);
    }
    auto [it, added] = edge_index.try_emplace(edge_key(current, callee, kind), graph.edges.size());
    if (added) graph.edges.push_back(GraphEdge{current, callee, kind, false, reference});
    if (e->kind == analyser::RECUR) graph.edges[it->second].closes_recursion = true;
    if (!reference) graph.edges[it->second].reference_only = false;
  }

  for (const GraphEdge& edge : graph.edges)
    if (edge.callee_kind == CalleeKind::FUNCTION && !edge.reference_only)
      graph.functions[edge.callee].callers.push_back(graph.functions[edge.caller].definition->name);
  // Callers are names: two same-named callers (static functions of two
  // files) are listed once.
  for (GraphFunction& f : graph.functions) {
    std::unordered_set<std::string_view> seen;
    std::vector<const char*> once;
    for (const char* name : f.callers)
      if (seen.insert(name).second) once.push_back(name);
    f.callers = std::move(once);
  }

  if (const TreeEntry* root_definition = analyser::find_root(lists.physical_head, set)) {
    auto root = function_of.find(root_definition);
    if (root != function_of.end()) mark_reachable(graph, root->second);
  }
  return graph;
}

}  // namespace exporter
