// Scanning speed: a generated C file of about 5 MB (or the files named on
// the command line), scanned several times, without and with references
// followed (/REFS: the look at each line and the resolution after the
// scan), in the scanner's fast gear and then in its byte-at-a-time gear.
//
//   scanner_bench [file.c ...]
#include <time.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core_tally.h"
#include "references/references.h"
#include "scan/byte_runs.h"
#include "scan/scanner.h"
#include "trees.h"

namespace {

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names(argv + 1, argv + argc);
  double megabytes = 0;
  const char* generated = "scanner_bench_input.c";
  if (names.empty()) {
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
    std::FILE* f = std::fopen(generated, "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    names.push_back(generated);
  }
  for (const std::string& name : names) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
      std::fprintf(stderr, "scanner_bench: cannot read %s\n", name.c_str());
      return 2;
    }
    megabytes += static_cast<double>(st.st_size) / 1e6;
  }
  // One scan of every file: processor seconds (a busy machine's pauses
  // not counted) and the entries made. Rounds without and with /REFS take
  // turns, and the best of each counts.
  auto scan = [&names](bool refs, size_t& entries) {
    analyser::TreeLists lists;
    analyser::ReferenceStore references;
    int32_t total = 0;
    int32_t count = 0;
    double start = processor_seconds();
    int16_t index = 0;
    for (const std::string& name : names)
      if (analyser::Status stop = analyser::scan_source_file(name.c_str(), lists, index++, total,
                                                             count, refs ? &references : nullptr)
                                      .status;
          !stop.ok())
        analyser::end_with(stop);
    if (refs) analyser::resolve_references(references, lists);
    double seconds = processor_seconds() - start;
    entries = 0;
    for (auto* e = lists.physical_head; e; e = e->next) ++entries;
    return seconds;
  };
  for (analyser::ScanGear gear : {analyser::ScanGear::RUNS, analyser::ScanGear::BYTES}) {
    analyser::use_scan_gear(gear);
    size_t entries = 0, ref_entries = 0;
    double best = 1e9, with_refs = 1e9;
    for (int round = 0; round < 9; ++round) {
      best = std::min(best, scan(false, entries));
      with_refs = std::min(with_refs, scan(true, ref_entries));
    }
    const char* what = gear == analyser::ScanGear::RUNS ? "scan" : "byte gear";
    std::printf("%s: %.1f MB in %.3f s = %.0f MB/s (%zu entries)\n", what, megabytes, best,
                megabytes / best, entries);
    std::printf("%s with /REFS: %.3f s = %.0f MB/s (%zu entries), %.0f%% more time\n", what,
                with_refs, megabytes / with_refs, ref_entries, (with_refs / best - 1) * 100);
  }
  std::remove(generated);
}
