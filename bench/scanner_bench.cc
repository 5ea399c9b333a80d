// Scanning speed: a generated C file of about 5 MB, scanned several times,
// without and with references followed (/REFS: the look at each line and
// the resolution after the scan).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "references/references.h"
#include "scan/scanner.h"
#include "trees.h"

namespace {

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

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
  // One scan: processor seconds (a busy machine's pauses not counted) and
  // the entries made. Rounds without and with /REFS take turns, and the
  // best of each counts.
  auto scan = [name](bool refs, size_t& entries) {
    analyser::TreeLists lists;
    analyser::ReferenceStore references;
    int32_t total = 0;
    int32_t count = 0;
    double start = processor_seconds();
    analyser::scan_source_file(name, lists, 0, total, count, refs ? &references : nullptr);
    if (refs) analyser::resolve_references(references, lists);
    double seconds = processor_seconds() - start;
    entries = 0;
    for (auto* e = lists.physical_head; e; e = e->next) ++entries;
    return seconds;
  };
  size_t entries = 0, ref_entries = 0;
  double best = 1e9, with_refs = 1e9;
  for (int round = 0; round < 9; ++round) {
    best = std::min(best, scan(false, entries));
    with_refs = std::min(with_refs, scan(true, ref_entries));
  }
  std::remove(name);
  std::printf("scan: %.1f MB in %.3f s = %.0f MB/s (%zu entries)\n", text.size() / 1e6, best,
              text.size() / 1e6 / best, entries);
  std::printf("scan with /REFS: %.3f s = %.0f MB/s (%zu entries), %.0f%% more time\n", with_refs,
              text.size() / 1e6 / with_refs, ref_entries, (with_refs / best - 1) * 100);
}
