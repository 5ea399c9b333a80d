// Speed of the exports on a program whose Logical Tree has about ten
// million nodes, and how much memory the JSON export takes beyond the
// trees (it writes record by record, so little).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_trees.h"
#include "call_graph.h"
#include "dot_export.h"
#include "json_export.h"

namespace {

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long bytes_written(std::FILE* file) { return std::ftell(file); }

}  // namespace

int main() {
  bench::lift_memory_budget();
  // chain0 .. chain17 each call the next link twice and twenty functions
  // of their own, each of which calls one undefined name: about
  // 2^18 * 41 Logical Tree nodes.
  const int links = 18, leaves = 20;
  std::string text = "int main()\n{\n  chain0();\n}\n";
  for (int i = 0; i < links; ++i) {
    text += "chain" + std::to_string(i) + "()\n{\n";
    if (i + 1 < links)
      text += "  chain" + std::to_string(i + 1) + "();\n  chain" + std::to_string(i + 1) + "();\n";
    for (int j = 0; j < leaves; ++j)
      text += "  leaf" + std::to_string(i) + "_" + std::to_string(j) + "();\n";
    text += "}\n";
    for (int j = 0; j < leaves; ++j)
      text += "leaf" + std::to_string(i) + "_" + std::to_string(j) + "()\n{\n  io();\n}\n";
  }
  analyser::SourceSet set;
  analyser::TreeLists lists;
  bench::scan_single_source("export_bench.c", text, set, lists);
  bench::expand_quietly(lists, set);
  long nodes = bench::logical_nodes(lists);

  long before = peak_kb();
  auto start = std::chrono::steady_clock::now();
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  std::printf("export: call graph of %zu functions, %zu edges in %.3f s\n", graph.functions.size(),
              graph.edges.size(), bench::seconds_since(start));

  std::FILE* out = std::fopen("export_bench.json", "wb");
  start = std::chrono::steady_clock::now();
  exporter::write_json(out, lists, set, graph);
  double json_time = bench::seconds_since(start);
  double mb = bytes_written(out) / 1e6;
  std::fclose(out);
  std::printf(
      "export: JSON of %ld Logical Tree nodes, %.0f MB in %.3f s = %.0f MB/s, "
      "peak memory +%ld KB\n",
      nodes, mb, json_time, mb / json_time, peak_kb() - before);

  out = std::fopen("export_bench.dot", "wb");
  start = std::chrono::steady_clock::now();
  exporter::write_dot(out, set, graph, false);
  std::printf("export: DOT of %.0f KB in %.3f s\n", bytes_written(out) / 1e3,
              bench::seconds_since(start));
  std::fclose(out);
  std::remove("export_bench.c");
  std::remove("export_bench.json");
  std::remove("export_bench.dot");
}
