// The brief tree (/BRIEF) of a 300,000-line program whose full Logical Tree
// could never be held: 30,000 functions of ten lines, each calling up to
// seven later ones. Times the scan, the brief expansion and the writing of
// both data files, which together are the analysis a user waits for.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench_trees.h"
#include "core_tally.h"
#include "data_files/data_files.h"

int main() {
  const int functions = 30000;
  std::string text = "int main()\n{\n";
  for (int j = 0; j < 7; ++j) text += "  f" + std::to_string(j) + "(x);\n";
  text += "}\n";
  uint32_t seed = 2024;
  for (int k = 0; k < functions; ++k) {
    text += "f" + std::to_string(k) + "(int x)\n{\n";
    for (int j = 0; j < 7; ++j) {
      int room = functions - k - 1;
      seed = seed * 1103515245u + 12345u;
      if (room > 0)
        text +=
            "  f" +
            std::to_string(k + 1 + static_cast<int>((seed >> 8) % (room < 1000 ? room : 1000))) +
            "(x);\n";
      else
        text += "  x++;\n";
    }
    text += "}\n";
  }
  analyser::SourceSet set;
  set.brief = true;
  analyser::TreeLists lists;
  auto start = std::chrono::steady_clock::now();
  bench::scan_single_source("brief_bench.c", text, set, lists);
  double scan = bench::seconds_since(start);
  auto expand_start = std::chrono::steady_clock::now();
  bench::expand_quietly(lists, set);
  double expand = bench::seconds_since(expand_start);
  long nodes = bench::logical_nodes(lists);
  auto write_start = std::chrono::steady_clock::now();
  if (analyser::Status w =
          analyser::write_data_file("brief_bench.dtp", analyser::WhichTree::PHYSICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  if (analyser::Status w =
          analyser::write_data_file("brief_bench.dtl", analyser::WhichTree::LOGICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  double write = bench::seconds_since(write_start);
  long marked = 0;
  for (auto* e = lists.logical_head; e; e = e->next) marked += e->body_elsewhere;
  std::printf(
      "brief tree of a 300,000-line program: scan %.3f s, expansion %.3f s "
      "(%ld nodes, %ld marked), data files %.3f s, total %.3f s\n",
      scan, expand, nodes, marked, write, bench::seconds_since(start));
  std::remove("brief_bench.c");
  std::remove("brief_bench.dtp");
  std::remove("brief_bench.dtl");
}
