// srclines' counter in memory, without reads or start-up: the sample
// program's sources repeated to about 20 MB, counted with each way of
// scanning blocks this processor has. Prints MB/s, best of several rounds
// of processor time (a shared machine's other work does not count).
#include <ctime>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "line_counter.h"

namespace {

double processor_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Best MB/s over the rounds of counting `text` as one file.
double rate(const std::string& text) {
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    srclines::ScannerState state;
    srclines::Counters counters;
    double start = processor_seconds();
    srclines::count_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), state,
                          counters);
    double seconds = processor_seconds() - start;
    if (seconds < best) best = seconds;
  }
  return static_cast<double>(text.size()) / 1e6 / best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sample;
  const char* names[] = {"calc.c", "calc.h", "lexer.c", "parser.c", "report.c"};
  std::string dir = argc > 1 ? argv[1] : "examples";
  for (const char* name : names) {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    sample += ss.str();
  }
  if (sample.empty()) {
    std::fprintf(stderr, "counter_bench: no sources in %s\n", dir.c_str());
    return 1;
  }
  std::string text;
  while (text.size() < 20u * 1000 * 1000) text += sample;
  srclines::use_block_gear(srclines::BlockGear::PORTABLE);
  std::printf("srclines counter, %.1f MB in memory: %.0f MB/s (%s)",
              static_cast<double>(text.size()) / 1e6, rate(text), srclines::block_gear_name());
  if (srclines::use_block_gear(srclines::BlockGear::WIDE))
    std::printf(", %.0f MB/s (%s)", rate(text), srclines::block_gear_name());
  std::string wide = srclines::block_gear_name();
  if (srclines::use_block_gear(srclines::BlockGear::WIDEST) && wide != srclines::block_gear_name())
    std::printf(", %.0f MB/s (%s)", rate(text), srclines::block_gear_name());
  std::printf("\n");
  return 0;
}
