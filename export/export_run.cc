// The export run: the normal analysis or reload with its report written on
// standard error, then the JSON, DOT or HTML document (of the whole program
// or, for JSON and DOT, of a part of its call graph) on standard output, which
// so holds the document alone, or nothing when the analysis stops.
#include "export_run.h"

#include <cstdio>
#include <string>

#include "call_graph.h"
#include "run/command_line.h"
#include "dot_export.h"
#include "run/driver.h"
#include "core_tally.h"
#include "fatal.h"
#include "graph_part.h"
#include "html_export.h"
#include "json_export.h"

namespace exporter {

ExportRequest read_export_request(int& argc, char** argv) {
  ExportRequest request;
  std::string error;
  if (!take_export_options(argc, argv, request, error))
    analyser::report_and_exit((std::string(analyser::USAGE_MESSAGE) + error + "\n").c_str());
  return request;
}

int run_export(int argc, char** argv, const ExportRequest& request) {
  analyser::SourceSet set;
  analyser::TreeLists lists;
  analyser::RunFiles files;
  analyser::prepare_trees(argc, argv, set, lists, files, stderr);
  analyser::Status built = analyser::complete_trees(lists, set, files);
  if (!built.ok()) analyser::end_with(built);

  CallGraph graph = build_call_graph(lists, set);
  GraphPart part;
  if (request.part()) {
    std::string error;
    if (!select_part(graph, request.from, request.to, request.depth, request.no_external, part,
                     error)) {
      std::fprintf(stderr, "\n%s\n", error.c_str());
      return 1;
    }
  }
  const GraphPart* asked = request.part() ? &part : nullptr;
  bool written = false;
  switch (request.format) {
    case ExportFormat::JSON:
      written = asked != nullptr ? write_json_part(stdout, set, graph, part)
                                 : write_json(stdout, lists, set, graph);
      break;
    case ExportFormat::DOT:
      written = write_dot(stdout, set, graph, request.no_external, asked);
      break;
    case ExportFormat::HTML:
      written = write_html(stdout, lists, set, graph);
      break;
    case ExportFormat::NONE:
      break;
  }
  if (!written) {
    std::fputs("\n  Standard output cannot be written.\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace exporter
