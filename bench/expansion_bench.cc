// Expansion speed on a program whose Logical Tree has about five million
// nodes, and the speed of writing and reloading both data files.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_trees.h"
#include "core_tally.h"
#include "data_files/data_files.h"
#include "trees/index_table.h"

namespace {

long file_size(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// CPU seconds spent in the program itself (not in the kernel, which fills
// fresh pages at a speed this machine's state decides).
double user_seconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
}

}  // namespace

int main() {
  bench::lift_memory_budget();
  // f0 .. f19: each calls the next twice and three undefined functions,
  // and the last calls back into the first (a recursion at every depth).
  std::string text = bench::doubling_program(20, "  leaf_a();\n  leaf_b();\n  leaf_c();\n");
  analyser::SourceSet set;
  analyser::TreeLists lists;
  bench::scan_single_source("expansion_bench.c", text, set, lists);
  auto start = std::chrono::steady_clock::now();
  double user_start = user_seconds();
  bench::expand_quietly(lists, set);
  double expand = bench::seconds_since(start);
  double user = user_seconds() - user_start;
  long nodes = bench::logical_nodes(lists);
  std::printf(
      "expansion: %ld nodes in %.3f s = %.2f M nodes/s = %.1f ns per node"
      " (%.1f ns in the program, the rest in the kernel's page faults)\n",
      nodes, expand, nodes / expand / 1e6, expand * 1e9 / nodes, user * 1e9 / nodes);

  start = std::chrono::steady_clock::now();
  if (analyser::Status w = analyser::write_data_file("expansion_bench.dtp",
                                                     analyser::WhichTree::PHYSICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  if (analyser::Status w = analyser::write_data_file("expansion_bench.dtl",
                                                     analyser::WhichTree::LOGICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  double write = bench::seconds_since(start);
  double mb = (file_size("expansion_bench.dtp") + file_size("expansion_bench.dtl")) / 1e6;
  std::printf("write: %.1f MB in %.3f s = %.0f MB/s\n", mb, write, mb / write);

  analyser::core() = analyser::CoreTally{};
  bench::lift_memory_budget();
  analyser::TreeLists back;
  start = std::chrono::steady_clock::now();
  analyser::Status read_back = analyser::read_physical_data_file("expansion_bench.dtp", back, set);
  if (!read_back.ok()) analyser::end_with(read_back);
  analyser::IndexTable back_table;
  analyser::build_index_table(back, back_table);
  read_back = analyser::read_logical_data_file("expansion_bench.dtl", back, set, back_table);
  if (!read_back.ok()) analyser::end_with(read_back);
  double read = bench::seconds_since(start);
  std::printf("reload: %.1f MB in %.3f s = %.0f MB/s\n", mb, read, mb / read);
  std::remove("expansion_bench.c");
  std::remove("expansion_bench.dtp");
  std::remove("expansion_bench.dtl");
}
