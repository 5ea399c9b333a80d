// The analysis of one program in stages, in process: the scan of its
// sources (MB/s over their bytes) and the expansion of its Logical Tree
// (ns per node) and the writing of both data files, each the best of three
// rounds; for the benchmark script's table of programs.
//
//   stages_bench [/BRIEF] [/REFS] file.c ...
//
// The expansion's time is also given as the part spent in the program
// itself: the rest is the kernel filling fresh pages, whose speed depends
// on the machine's state more than on the program; so the page faults of
// the first round's expansion are counted too (a run of velmor expands
// once, in fresh memory).
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "data_files/data_files.h"
#include "run/analysis.h"
#include "core_tally.h"
#include "source_set.h"
#include "trees.h"

namespace {

double user_seconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
}

long page_faults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  analyser::SourceSet set;
  long bytes = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "/BRIEF") == 0) {
      set.brief = true;
    } else if (std::strcmp(argv[i], "/REFS") == 0) {
      set.refs = true;
    } else {
      analyser::add_source_name(set, argv[i]);
      struct stat st;
      if (stat(argv[i], &st) == 0) bytes += static_cast<long>(st.st_size);
    }
  }
  if (set.count == 0) {
    std::fprintf(stderr, "usage: stages_bench [/BRIEF] [/REFS] file.c ...\n");
    return 2;
  }
  double scan = 1e9, expand = 1e9, expand_user = 1e9, write = 1e9;
  long nodes = 0, first_faults = 0;
  for (int round = 0; round < 3; ++round) {
    analyser::core() = analyser::CoreTally{};
    analyser::TreeLists lists;
    auto start = std::chrono::steady_clock::now();
    analyser::Status scanned = analyser::scan_sources(set, lists, nullptr);
    if (!scanned.ok()) analyser::end_with(scanned);
    double s = seconds_since(start);
    start = std::chrono::steady_clock::now();
    double user_start = user_seconds();
    long faults_start = page_faults();
    analyser::expand_trees(set, lists, nullptr);
    double e = seconds_since(start);
    double u = user_seconds() - user_start;
    if (round == 0) first_faults = page_faults() - faults_start;
    nodes = 0;
    for (const analyser::TreeEntry* n = lists.logical_head; n != nullptr; n = n->next) ++nodes;
    // Both data files, as the analysis writes them after the expansion.
    start = std::chrono::steady_clock::now();
    if (analyser::Status w = analyser::write_data_file("stages_bench.dtp",
                                                       analyser::WhichTree::PHYSICAL, lists, set);
        !w.ok())
      analyser::end_with(w);
    if (analyser::Status w = analyser::write_data_file(
            "stages_bench.dtl", analyser::WhichTree::LOGICAL, lists, set, "stages_bench.dtp");
        !w.ok())
      analyser::end_with(w);
    double w = seconds_since(start);
    ::unlink("stages_bench.dtp");
    ::unlink("stages_bench.dtl");
    if (w < write) write = w;
    if (s < scan) scan = s;
    if (e < expand) expand = e;
    if (u < expand_user) expand_user = u;
  }
  std::printf(
      "stages: %.2f MB scanned at %.0f MB/s; %ld nodes expanded at %.1f ns per node"
      " (%.1f ns in the program, %ld page faults in the first round); wrote the data files in"
      " %.1f ms (%.0f%% of the analysis)\n",
      bytes / 1e6, bytes / 1e6 / scan, nodes, expand * 1e9 / nodes, expand_user * 1e9 / nodes,
      first_faults, write * 1e3, 100 * write / (scan + expand + write));
}
