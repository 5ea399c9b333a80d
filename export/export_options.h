// The export switches of velmor's command line: "--export json",
// "--export dot" (also "--export=FORMAT") and "--no-external".
#pragma once
#include <string>

namespace exporter {

enum class ExportFormat { NONE, JSON, DOT };

struct ExportRequest {
  ExportFormat format = ExportFormat::NONE;
  bool no_external = false;  // DOT only: leave out names no source defines
};

// Takes the export switches out of argv wherever they stand (argc shrinks
// and the other arguments keep their order), so the rest of the command
// line is read as in a normal run. On a misuse returns false with `error`
// naming the argument and the rule it breaks.
bool take_export_options(int& argc, char** argv, ExportRequest& request, std::string& error);

}  // namespace exporter
