// Reload against analysis on two kinds of program: one whose Logical Tree
// is large (a few functions calling each other deeply, millions of nodes)
// and one with many source lines (256,000 lines, a modest tree). The
// analysis is what a run without data files does (scan, index, expand,
// write both files); the reload is what a later run does instead (check
// both files, read them back). CPU times, so that other load on the
// machine counts less.
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "bench_trees.h"
#include "core_tally.h"
#include "data_files.h"
#include "index_table.h"

namespace {

double cpu_now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long file_size(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

std::string wide_program() {
  std::string text = "int main()\n{\n";
  for (int i = 0; i < 8000; i += 50) text += "  g" + std::to_string(i) + "();\n";
  text += "}\n";
  for (int i = 0; i < 8000; ++i) {
    text += "g" + std::to_string(i) + "()\n{\n";
    for (int k = 0; k < 28; ++k)
      text += k % 4 ? "  h" + std::to_string((i * 7 + k) % 500) + "();\n"
                    : "  /* work */ x = y + " + std::to_string(k) + ";\n";
    text += "  return;\n}\n";
  }
  return text;
}

void measure(const char* what, const std::string& text) {
  analyser::core() = analyser::CoreTally{};
  double start = cpu_now();
  long nodes = 0;
  {
    analyser::SourceSet set;
    analyser::TreeLists lists;
    analyser::IndexTable table;
    bench::scan_single_source("reload_bench.c", text, set, lists, table);
    bench::expand_quietly(lists, set, table);
    nodes = bench::finish_trees(lists);
    analyser::write_data_file("reload_bench.dtp", analyser::WhichTree::PHYSICAL, lists, set);
    analyser::write_data_file("reload_bench.dtl", analyser::WhichTree::LOGICAL, lists, set);
  }
  double analysis = cpu_now() - start;
  double mb = (file_size("reload_bench.dtp") + file_size("reload_bench.dtl")) / 1e6;

  analyser::core() = analyser::CoreTally{};
  start = cpu_now();
  {
    analyser::StoredFacts physical, logical;
    analyser::data_file_is_sound("reload_bench.dtp", analyser::WhichTree::PHYSICAL, physical);
    analyser::data_file_is_sound("reload_bench.dtl", analyser::WhichTree::LOGICAL, logical);
    analyser::SourceSet set;
    analyser::TreeLists back;
    analyser::read_physical_data_file("reload_bench.dtp", back, set);
    analyser::IndexTable table;
    analyser::build_index_table(back, table);
    analyser::read_logical_data_file("reload_bench.dtl", back, set, table);
  }
  double reload = cpu_now() - start;
  std::printf("%s: %ld nodes, %.1f MB of data files\n", what, nodes, mb);
  std::printf("  analysis %.3f s; reload %.3f s = %.0f MB/s, %.1f M nodes/s; %.1f times faster\n",
              analysis, reload, mb / reload, nodes / reload / 1e6, analysis / reload);
  std::remove("reload_bench.c");
  std::remove("reload_bench.dtp");
  std::remove("reload_bench.dtl");
}

}  // namespace

int main() {
  measure("large tree",
          bench::doubling_program(20, "  leaf_a();\n  leaf_b();\n  leaf_c();\n"));
  measure("256,000 lines", wide_program());
}
