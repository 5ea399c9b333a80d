// Reads and removes the export switches from the command line.
#include "export_options.h"

#include <cstring>

namespace exporter {

namespace {

// An unknown word leaves the format as it was; case matters.
bool format_named(const char* word, ExportFormat& format) {
  if (std::strcmp(word, "json") == 0) {
    format = ExportFormat::JSON;
  } else if (std::strcmp(word, "dot") == 0) {
    format = ExportFormat::DOT;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Closes the gaps in argv in place: with "--export dot a.c" after the program name, argc goes from
// 4 to 2. The request must come in with format NONE. On failure argc is unchanged, but arguments
// may already have moved.
bool take_export_options(int& argc, char** argv, ExportRequest& request, std::string& error) {
  static const char EXPORT[] = "--export";
  const size_t export_length = sizeof EXPORT - 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* format_word = nullptr;
    if (std::strcmp(arg, "--no-external") == 0) {
      request.no_external = true;
      continue;
    }
    if (std::strcmp(arg, EXPORT) == 0) {
      if (i + 1 >= argc) {
        error = "  --export: name the format, json or dot";
        return false;
      }
      // Stepping over the format word keeps it out of the remaining arguments.
      format_word = argv[++i];
    } else if (std::strncmp(arg, EXPORT, export_length) == 0 && arg[export_length] == '=') {
      format_word = arg + export_length + 1;
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    if (request.format != ExportFormat::NONE) {
      error = "  --export: give it once";
      return false;
    }
    if (!format_named(format_word, request.format)) {
      error = std::string("  ") + format_word + ": the export format is json or dot";
      return false;
    }
  }
  // Checked after the loop so that the two switches may come in either order.
  if (request.no_external && request.format != ExportFormat::DOT) {
    error = "  --no-external: goes with --export dot";
    return false;
  }
  // Keeps the rule that argv[argc] is null; kept never exceeds the old argc.
  argv[kept] = nullptr;
  argc = kept;
  return true;
}

}  // namespace exporter
