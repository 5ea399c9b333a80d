// Reload against analysis on two kinds of program: one whose Logical Tree
// is large (a few functions calling each other deeply, millions of nodes)
// and one with many source lines (256,000 lines, a modest tree). The
// analysis is what a run without data files does (scan, index, expand,
// write both files); the reload is what a later run does instead (check
// both files, read them back, the definitions hashed on the way). Each is timed on the wall clock
// in a fresh process of its own, as a run meets it (its memory new to it, the reload split among
// workers), nine times; the medians are compared.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_trees.h"
#include "core_tally.h"
#include "data_files/data_files.h"
#include "trees/index_table.h"

namespace {

double wall_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs `job` in a child process and returns its wall time in seconds as
// the child measured it (passed back through a pipe); the job's own
// figure (its record count) goes into `figure`, the child's peak resident
// size in kilobytes into `peak_kb`.
template <class Job>
double in_fresh_process(Job job, long& figure, long& peak_kb) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double start = wall_now();
    long n = job();
    double took = wall_now() - start;
    if (write(fds[1], &took, sizeof took) != sizeof took) _exit(1);
    if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double took = 0;
  if (read(fds[0], &took, sizeof took) != sizeof took) took = 0;
  if (read(fds[0], &figure, sizeof figure) != sizeof figure) figure = 0;
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  peak_kb = usage.ru_maxrss;
  return took;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

long analyse(const std::string& text) {
  analyser::SourceSet set;
  analyser::TreeLists lists;
  bench::scan_single_source("reload_bench.c", text, set, lists);
  bench::expand_quietly(lists, set);
  long records = bench::logical_nodes(lists);
  for (auto* e = lists.physical_head; e; e = e->next) ++records;
  if (analyser::Status w =
          analyser::write_data_file("reload_bench.dtp", analyser::WhichTree::PHYSICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  if (analyser::Status w =
          analyser::write_data_file("reload_bench.dtl", analyser::WhichTree::LOGICAL, lists, set);
      !w.ok())
    analyser::end_with(w);
  return records;
}

long reload() {
  analyser::StoredFacts physical, logical;
  if (!analyser::data_file_is_sound("reload_bench.dtp", analyser::WhichTree::PHYSICAL, physical) ||
      !analyser::data_file_is_sound("reload_bench.dtl", analyser::WhichTree::LOGICAL, logical))
    return 0;
  analyser::SourceSet set;
  analyser::TreeLists back;
  analyser::DefinitionHash definitions;
  analyser::Status read =
      analyser::read_physical_data_file("reload_bench.dtp", back, set, &physical, &definitions);
  if (!read.ok()) analyser::end_with(read);
  long records = physical.records + logical.records;
  read = analyser::read_logical_data_file("reload_bench.dtl", back, set, definitions, &logical);
  if (!read.ok()) analyser::end_with(read);
  return records;
}

void measure(const char* what, const std::string& text) {
  std::vector<double> analyses, reloads;
  long records = 0, reloaded = 0;  // of both trees
  long analysis_peak = 0, reload_peak = 0, peak = 0;
  for (int i = 0; i < 9; ++i) {
    analyses.push_back(in_fresh_process([&text] { return analyse(text); }, records, peak));
    analysis_peak = std::max(analysis_peak, peak);
    reloads.push_back(in_fresh_process(reload, reloaded, peak));
    reload_peak = std::max(reload_peak, peak);
  }
  double analysis = median(analyses), again = median(reloads);
  double mb = (file_size("reload_bench.dtp") + file_size("reload_bench.dtl")) / 1e6;
  std::printf("%s: %ld records of both trees (%ld reloaded), %.1f MB of data files\n", what,
              records, reloaded, mb);
  std::printf(
      "  analysis %.4f s; reload %.4f s = %.0f MB/s, %.1f M records/s; %.1f times "
      "faster\n",
      analysis, again, mb / again, records / again / 1e6, analysis / again);
  std::printf("  peak resident size: analysis %ld MB, reload %ld MB\n", analysis_peak / 1024,
              reload_peak / 1024);
  std::remove("reload_bench.c");
  std::remove("reload_bench.dtp");
  std::remove("reload_bench.dtl");
}

}  // namespace

int main() {
  measure("large tree", bench::doubling_program(20, "  leaf_a();\n  leaf_b();\n  leaf_c();\n"));
  measure("256,000 lines", wide_program());
}
