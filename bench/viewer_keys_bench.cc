// The viewer on the scripted console: how long PgDn, F10 and KeyPad+ take
// on a Logical Tree of about 1.1 million nodes (the mean and the slowest
// key of each run), and how long the viewer's start-up takes on a main
// file of 100,000 lines.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_trees.h"
#include "core_tally.h"
#include "key_table.h"
#include "keyboard.h"
#include "line_lists.h"
#include "pages.h"
#include "startup.h"
#include "viewer_state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Viewer {
  analyser::SourceSet set;
  analyser::TreeLists trees;
  viewer::SourceLists sources;
  viewer::ViewerState state;
};

// Analyses `text` as the one file `name` and starts the viewer on it;
// returns how long start_viewer took.
double start(Viewer& v, const char* name, const std::string& text) {
  console::reset_screen();
  console::reset_keyboard();
  analyser::core() = analyser::CoreTally{};
  bench::scan_single_source(name, text, v.set, v.trees);
  bench::expand_quietly(v.trees, v.set);
  auto begin = Clock::now();
  viewer::start_viewer(v.state, v.trees, v.sources, v.set, name);
  double seconds = bench::seconds_since(begin);
  v.state.view = viewer::LOGICAL_TREE;
  console::set_page(0);
  return seconds;
}

// This thread's processor time so far.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Presses one key `count` times and prints the mean (wall clock) and the
// slowest key in processor time (a busy machine's pauses are not the key's).
void time_key(Viewer& v, const char* what, uint8_t scan, long count) {
  double slowest = 0;
  auto begin = Clock::now();
  for (long i = 0; i < count; ++i) {
    double key_begin = cpu_seconds();
    viewer::dispatch_key(v.state, scan);
    slowest = std::max(slowest, cpu_seconds() - key_begin);
  }
  double total = bench::seconds_since(begin);
  std::printf("viewer %-8s %7ld keys: mean %.1f us, slowest %.1f us, %.0f keys/s\n", what, count,
              total / count * 1e6, slowest * 1e6, count / total);
}

// `depth` layers of `fan_out` functions, each calling every function of the
// next layer (the last layer: `fan_out` undefined ones): a Logical Tree of
// about fan_out^depth nodes.
std::string layered_text(int depth, int fan_out) {
  auto name = [](int layer, int i) {
    return "f" + std::to_string(layer) + "_" + std::to_string(i);
  };
  std::string text = "int main()\n{\n";
  for (int i = 0; i < fan_out; ++i) text += "  " + name(0, i) + "();\n";
  text += "}\n";
  for (int layer = 0; layer < depth; ++layer)
    for (int i = 0; i < fan_out; ++i) {
      text += "void " + name(layer, i) + "()\n{\n";
      for (int j = 0; j < fan_out; ++j)
        text += "  " + (layer + 1 < depth ? name(layer + 1, j) : "leaf_" + std::to_string(j)) +
                "();\n";
      text += "}\n";
    }
  return text;
}

}  // namespace

int main() {
  {
    Viewer v;
    start(v, "viewer_bench_layers.c", layered_text(5, 10));
    long nodes = 0;
    for (auto* e = v.trees.logical_head; e != nullptr; e = e->next) ++nodes;
    std::printf("viewer Logical Tree: %ld nodes\n", nodes);
    time_key(v, "PgDn", console::SCAN_PGDN, 50000);
    time_key(v, "F10", console::SCAN_F10, 200000);
    // F8 asks for the name; KeyPad+ then finds its next call each time.
    console::script_text("leaf_7");
    console::script_key(console::key_word(28, 13));
    viewer::dispatch_key(v.state, console::SCAN_F8);
    time_key(v, "KeyPad+", console::SCAN_KEYPAD_PLUS, 50000);
    std::remove("viewer_bench_layers.c");
  }
  {
    std::string text = "int main()\n{\n";
    for (int i = 3; i < 100000; ++i)
      text += "  work_" + std::to_string(i % 500) + "(" + std::to_string(i) + ");\n";
    text += "}\n";
    Viewer v;
    double seconds = start(v, "viewer_bench_main.c", text);
    std::printf("viewer start-up on a 100,000-line main file: %.3f s\n", seconds);
    std::remove("viewer_bench_main.c");
  }
}
