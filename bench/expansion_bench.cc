// Expansion speed on a program whose Logical Tree has about five million
// nodes, and the speed of writing and reloading both data files.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core_tally.h"
#include "data_files.h"
#include "index_table.h"
#include "logical_tree.h"
#include "scanner.h"
#include "source_set.h"
#include "trees.h"

namespace {

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

long file_size(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

}  // namespace

int main() {
  // f0 .. f19: each calls the next twice and three undefined functions,
  // and the last calls back into the first (a recursion at every depth).
  const int depth = 20;
  std::string text = "int main()\n{\n  f0();\n}\n";
  for (int i = 0; i < depth; ++i) {
    text += "f" + std::to_string(i) + "()\n{\n";
    if (i + 1 < depth) {
      text += "  f" + std::to_string(i + 1) + "();\n";
      text += "  f" + std::to_string(i + 1) + "();\n";
    } else {
      text += "  f0();\n";
    }
    text += "  leaf_a();\n  leaf_b();\n  leaf_c();\n}\n";
  }
  std::FILE* f = std::fopen("expansion_bench.c", "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);

  analyser::SourceSet set;
  analyser::add_source_name(set, "expansion_bench.c");
  analyser::TreeLists lists;
  int32_t total = 0;
  int32_t count = 0;
  analyser::scan_source_file("expansion_bench.c", lists, 0, total, count);
  analyser::link_back(lists.physical_head);
  analyser::IndexTable table;
  analyser::build_index_table(lists, table);

  std::FILE* saved = stdout;
  stdout = std::fopen("/dev/null", "w");
  auto start = std::chrono::steady_clock::now();
  analyser::build_logical_tree(lists, set, true, table);
  double expand = since(start);
  std::fclose(stdout);
  stdout = saved;
  analyser::reset_physical_levels(lists);
  analyser::fix_recur_levels(lists);
  long nodes = 0;
  for (auto* e = lists.logical_head; e; e = e->next) ++nodes;
  std::printf("expansion: %ld nodes in %.3f s = %.2f M nodes/s\n", nodes, expand,
              nodes / expand / 1e6);

  start = std::chrono::steady_clock::now();
  analyser::write_data_file("expansion_bench.dtp", analyser::WhichTree::PHYSICAL,
                            lists, set);
  analyser::write_data_file("expansion_bench.dtl", analyser::WhichTree::LOGICAL,
                            lists, set);
  double write = since(start);
  double mb = (file_size("expansion_bench.dtp") + file_size("expansion_bench.dtl")) / 1e6;
  std::printf("write: %.1f MB in %.3f s = %.0f MB/s\n", mb, write, mb / write);

  analyser::core() = analyser::CoreTally{};
  analyser::TreeLists back;
  start = std::chrono::steady_clock::now();
  analyser::read_physical_data_file("expansion_bench.dtp", back, set);
  analyser::IndexTable back_table;
  analyser::build_index_table(back, back_table);
  analyser::read_logical_data_file("expansion_bench.dtl", back, set, back_table);
  double read = since(start);
  std::printf("reload: %.1f MB in %.3f s = %.0f MB/s\n", mb, read, mb / read);
  std::remove("expansion_bench.c");
  std::remove("expansion_bench.dtp");
  std::remove("expansion_bench.dtl");
}
