// The export switches of velmor's command line: "--export json",
// "--export dot", "--export html" (also "--export=FORMAT"),
// "--no-external", and the part of the call graph to export: "--from NAME",
// "--to NAME", "--depth N" (also "--from=NAME" and so on).
#pragma once
#include <string>

namespace exporter {

enum class ExportFormat { NONE, JSON, DOT, HTML };

// The depth of a part when --depth is not given, and the deepest one asked.
inline constexpr int DEFAULT_PART_DEPTH = 3;
inline constexpr int MAX_PART_DEPTH = 1000;

struct ExportRequest {
  ExportFormat format = ExportFormat::NONE;
  bool no_external = false;  // DOT only: leave out names no source defines
  // The part of the call graph (DOT and JSON): what `from` calls and who
  // calls `to`, each to `depth` levels. Empty names: the whole graph.
  std::string from;
  std::string to;
  int depth = DEFAULT_PART_DEPTH;
  bool part() const { return !from.empty() || !to.empty(); }
};

// Takes the export switches out of argv wherever they stand (argc shrinks
// and the other arguments keep their order), so the rest of the command
// line is read as in a normal run. On a misuse returns false with `error`
// naming the argument and the rule it breaks.
bool take_export_options(int& argc, char** argv, ExportRequest& request, std::string& error);

}  // namespace exporter
