// Scanning speed: a generated C file of about 5 MB, scanned several times.
#include <chrono>
#include <cstdio>
#include <string>

#include "scanner.h"
#include "trees.h"

int main() {
  std::string text;
  int n = 0;
  while (text.size() < 5u * 1024 * 1024) {
    std::string f = "fn" + std::to_string(n++);
    text += "/* " + f + ": adds up what it is given */\n";
    text += "static int " + f + "(int a, const char *s)\n{\n";
    text += "    int total = 0;  // running sum\n";
    text += "    if (a > 0 && s[0] != '\\\\')\n        total += helper(a, \"x(\");\n";
    text += "    for (int i = 0; i < a; i++) {\n";
    text += "        total = combine(total, i) * 3 + other->value;\n";
    text += "        printf(\"%d\\n\", total);\n    }\n";
    text += "    goto done;\ndone:\n    return total;\n}\n\n";
  }
  const char* name = "scanner_bench_input.c";
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  double best = 1e9;
  size_t entries = 0;
  for (int round = 0; round < 5; ++round) {
    analyser::TreeLists lists;
    int32_t total = 0;
    int32_t count = 0;
    auto start = std::chrono::steady_clock::now();
    analyser::scan_source_file(name, lists, 0, total, count);
    double seconds = std::chrono::duration<double>(
                         std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
    entries = 0;
    for (auto* e = lists.physical_head; e; e = e->next) ++entries;
  }
  std::remove(name);
  std::printf("scan: %.1f MB in %.3f s = %.0f MB/s (%zu entries)\n",
              text.size() / 1e6, best, text.size() / 1e6 / best, entries);
}
