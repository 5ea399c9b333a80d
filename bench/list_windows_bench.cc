// Speed of the list windows on large trees and files: the calls counted at
// one level of a Logical Tree of about 2.6 million nodes (F3), the search
// for the users of a name over a Physical Tree of 100,000 functions (F5),
// and the string search through a source file of 600,000 lines (F6). The
// screen is the in-memory one and no key is waiting, so the figures leave
// out the terminal.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_trees.h"
#include "core_tally.h"
#include "keyboard.h"
#include "line_lists.h"
#include "lists/called_by.h"
#include "lists/function_lists.h"
#include "lists/list_window.h"
#include "lists/string_found_in.h"
#include "rendering.h"
#include "viewer_state.h"

namespace {

void count_calls_at_a_level() {
  std::string text = bench::doubling_program(20, "  leaf_a();\n");
  analyser::SourceSet set;
  analyser::TreeLists lists;
  bench::scan_single_source("list_bench.c", text, set, lists);
  bench::expand_quietly(lists, set);
  long nodes = bench::logical_nodes(lists);
  viewer::ViewerState state;
  state.trees = &lists;
  state.source_set = &set;
  state.list_level = 18;
  auto start = std::chrono::steady_clock::now();
  viewer::list_level_counts(0, state);
  double took = bench::seconds_since(start);
  std::printf("calls by level: %ld Logical Tree nodes walked in %.3f s = %.1f M nodes/s\n", nodes,
              took, nodes / took / 1e6);
  std::remove("list_bench.c");
}

void search_the_users_of_a_name() {
  const int functions = 100000;
  std::string text = "int main()\n{\n  g0();\n}\n";
  for (int i = 0; i < functions; ++i)
    text += "g" + std::to_string(i) + "()\n{\n  a();\n  b();\n  c();\n}\n";
  text += "last()\n{\n  wanted();\n}\n";
  analyser::SourceSet set;
  analyser::TreeLists lists;
  bench::scan_single_source("list_bench.c", text, set, lists);
  long entries = 0;
  for (auto* e = lists.physical_head; e; e = e->next) ++entries;
  viewer::ViewerState state;
  state.trees = &lists;
  state.source_set = &set;
  std::strcpy(state.called_by_name, "wanted");
  auto start = std::chrono::steady_clock::now();
  viewer::search_called_by(0, state);
  double took = bench::seconds_since(start);
  std::printf("called by: %ld Physical Tree entries searched in %.3f s = %.1f M entries/s\n",
              entries, took, entries / took / 1e6);

  // The same program's source file for the string search.
  viewer::SourceLists sources;
  int64_t counter = 0;
  viewer::load_lines(sources.logical_lines, "list_bench.c", counter);
  viewer::link_back(sources.logical_lines);
  long lines = 0;
  for (auto* l = sources.logical_lines.head; l; l = l->next) ++lines;
  state.sources = &sources;
  state.view = viewer::LOGICAL_FILE;
  std::strcpy(state.logical_file_name, "list_bench.c");
  std::strcpy(state.search_string, "wanted");
  start = std::chrono::steady_clock::now();
  viewer::search_string_found_in(1, state);
  took = bench::seconds_since(start);
  std::printf("string found in: %ld lines of %d functions searched in %.3f s = %.1f M lines/s\n",
              lines, functions + 2, took, lines / took / 1e6);
  int64_t freed = 0;
  viewer::free_lines(sources.logical_lines, freed);
  std::remove("list_bench.c");
}

}  // namespace

int main() {
  console::reset_keyboard();
  count_calls_at_a_level();
  search_the_users_of_a_name();
}
