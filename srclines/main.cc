// srclines [file ...]: counts directives, comments, skipped lines and lines
// of code of each file, or of standard input when no file is named.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "line_counter.h"
#include "reports.h"

namespace {

const char* const DEFAULT_EXTENSIONS[] = {".C",   ".CPP", ".CXX", ".H",
                                          ".HPP", ".HXX", ".CC"};

// Opens a regular file for reading, or nothing.
std::FILE* open_text(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

[[noreturn]] void read_failure(const char* name) {
  std::fflush(stdout);
  std::fprintf(stderr, "srclines: read error on %s\n", name);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (srclines::print_help_or_version(argc, argv)) return 0;
  srclines::ScannerState state;
  srclines::Totals totals;
  if (argc < 2) {
    srclines::Counters counters;
    if (!srclines::count_text(stdin, state, counters))
      read_failure("standard input");
    srclines::add_to_totals(totals, counters);
    srclines::print_totals_report(totals);
    std::fflush(stdout);
    return 0;
  }
  bool any_missing = false;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    std::FILE* f = open_text(name);
    if (f == nullptr && std::strchr(argv[i], '.') == nullptr) {
      for (const char* ext : DEFAULT_EXTENSIONS) {
        f = open_text(std::string(argv[i]) + ext);
        if (f != nullptr) {
          name = std::string(argv[i]) + ext;
          break;
        }
      }
    }
    if (f == nullptr) {
      std::printf("\n\nError: Unable to open %s\n", argv[i]);
      any_missing = true;
      continue;
    }
    srclines::Counters counters;
    bool ok = srclines::count_text(f, state, counters);
    std::fclose(f);
    if (!ok) read_failure(name.c_str());
    srclines::add_to_totals(totals, counters);
    srclines::print_file_report(name.c_str(), counters);
  }
  if (totals.modules > 1) srclines::print_totals_report(totals);
  std::fflush(stdout);
  return any_missing ? 1 : 0;
}
