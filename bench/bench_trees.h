// Helpers shared by the benchmarks that need both trees of a generated
// program: timing, a deeply calling program, and the analysis of one
// source file without its report, in its two halves so that the
// expansion can be timed alone.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "run/analysis.h"
#include "core_tally.h"
#include "trees/index_table.h"
#include "source_set.h"
#include "trees.h"

namespace bench {

// The benchmarks hold more than one large tree at a time and measure
// speed, not the memory budget: lifts the budget for the whole process.
inline void lift_memory_budget() { analyser::core().budget_bytes = INT64_MAX / 4; }

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A program whose Logical Tree doubles at every level: main() calls f0,
// each of f0 .. f(depth-1) calls the next twice and then holds the lines
// `leaves` (calls of undefined functions), and the last calls back into
// f0 (a recursion at every depth).
inline std::string doubling_program(int depth, const char* leaves) {
  std::string text = "int main()\n{\n  f0();\n}\n";
  for (int i = 0; i < depth; ++i) {
    text += "f" + std::to_string(i) + "()\n{\n";
    if (i + 1 < depth)
      text += "  f" + std::to_string(i + 1) + "();\n  f" + std::to_string(i + 1) + "();\n";
    else
      text += "  f0();\n";
    text += leaves;
    text += "}\n";
  }
  return text;
}

// Writes `text` as the source file `name`, makes it the one source of
// `set`, and runs the first half of the analysis on it: the Physical Tree
// of `lists`.
inline void scan_single_source(const char* name, const std::string& text, analyser::SourceSet& set,
                               analyser::TreeLists& lists) {
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  analyser::add_source_name(set, name);
  analyser::Status scanned = analyser::scan_sources(set, lists, nullptr);
  if (!scanned.ok()) analyser::end_with(scanned);
}

// The second half of the analysis, without its report.
inline void expand_quietly(analyser::TreeLists& lists, const analyser::SourceSet& set) {
  analyser::expand_trees(set, lists, nullptr);
}

// The Logical Tree's node count.
inline long logical_nodes(const analyser::TreeLists& lists) {
  long nodes = 0;
  for (auto* e = lists.logical_head; e; e = e->next) ++nodes;
  return nodes;
}

}  // namespace bench
