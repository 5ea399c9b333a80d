// Fuzz target: a source file's bytes scanned in both of the scanner's gears
// (whole runs of bytes, and one byte at a time), references followed for
// inputs of odd length; any difference in the entries, the line count, the
// brace hint or whether the scan stopped is a finding (abort).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core_tally.h"
#include "fuzz_support.h"
#include "references/references.h"
#include "scan/byte_runs.h"
#include "scan/scanner.h"
#include "trees.h"

namespace {

constexpr int64_t FUZZ_BUDGET_BYTES = 4 * 1024 * 1024;

// What one scan gave: its entries as text, or that it stopped.
std::string scan_in(analyser::ScanGear gear, const std::string& path, bool refs) {
  analyser::use_scan_gear(gear);
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = FUZZ_BUDGET_BYTES;
  analyser::TreeLists lists;
  analyser::ReferenceStore references;
  int32_t total = 0;
  int32_t count = 0;
  int32_t hint = 0;
  bool done = fuzzing::guarded([&] {
    analyser::FileScan scan = analyser::scan_source_file(
        path.c_str(), lists, 0, total, count, refs ? &references : nullptr, nullptr, nullptr, true);
    hint = scan.unmatched_line;
    if (!scan.status.ok()) throw fuzzing::FatalStop{1};
    if (refs) analyser::resolve_references(references, lists);
  });
  if (!done) return "stopped";
  std::string out = std::to_string(count) + " lines, braces " + std::to_string(hint) + "\n";
  for (const analyser::TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    char fields[96];
    std::snprintf(fields, sizeof fields, " %d %ld %d %d %d\n", e->kind, static_cast<long>(e->line),
                  e->level, static_cast<int>(e->target), e->file_index);
    out += e->name;
    out += fields;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzzing::scratch_file("t.c", data, size);
  bool refs = size % 2 == 1;
  std::string bytes = scan_in(analyser::ScanGear::BYTES, path, refs);
  std::string runs = scan_in(analyser::ScanGear::RUNS, path, refs);
  if (bytes != runs) {
    std::fprintf(stderr, "the scanner's gears differ:\n-- bytes:\n%s-- runs:\n%s", bytes.c_str(),
                 runs.c_str());
    std::abort();
  }
  return 0;
}
