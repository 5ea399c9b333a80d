// The call graph of a program, drawn from its Physical Tree: one function
// per definition, the distinct calls between them, the names called that
// no source defines, and which functions main() can reach.
#pragma once
#include <cstdint>
#include <vector>

#include "trees.h"

namespace exporter {

struct GraphFunction {
  const analyser::TreeEntry* definition = nullptr;
  std::vector<const char*> calls;    // names called, once each, body order
  std::vector<const char*> refs;     // names referred to (REF), the same way
  std::vector<const char*> callers;  // functions calling this one, once each
  bool reachable = false;            // main() or called on a path from it
};

// What a call names: a defined function, a function-like macro of the
// sources, or a name no source defines (a library call).
enum class CalleeKind { FUNCTION, MACRO, EXTERNAL };

// One distinct caller-callee pair. `callee` indexes `functions`, `macros`
// or `externals`, as `callee_kind` says.
struct GraphEdge {
  int32_t caller = 0;
  int32_t callee = 0;
  CalleeKind callee_kind = CalleeKind::FUNCTION;
  bool closes_recursion = false;  // some call of the pair is RECUR
  bool reference_only = false;    // every use of the pair is a REF
};

struct CallGraph {
  std::vector<GraphFunction> functions;            // Physical Tree order
  std::vector<const analyser::TreeEntry*> macros;  // called macros, first call order
  std::vector<const char*> externals;              // order of their first call
  std::vector<GraphEdge> edges;                    // order of their first call
};

// Builds the graph. A function's calls are the CALL and RECUR entries of its
// body run, its refs the REF entries (a reference is an edge as a call is,
// for what main() reaches too); in detail: the calls are those of its
// body run (the entries up to the next definition, of its own file, as the
// Logical Tree expands them); a call names the definition resolve_entry
// gives (none for a member call or a hiding macro; else the one in the
// caller's own file first), as the expansion does; a name with no
// definition names the first macro of that name, else it is external. The
// names point into `lists`, which must outlive the graph. Stops the program
// when its table of definitions cannot be made.
// The reach marked is that of the root `set` names (find_root: main, or
// the one /ROOT= names).
CallGraph build_call_graph(const analyser::TreeLists& lists,
                           const analyser::SourceSet& set = analyser::SourceSet{});

}  // namespace exporter
