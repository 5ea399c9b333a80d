// The export run: the normal analysis or reload with its report moved to
// standard error, then the JSON or DOT document on standard output.
//
// The report is moved at the file-descriptor level while the trees are
// prepared: everything the analyser writes on standard output (its report,
// and the few stops that print there) reaches standard error, so standard
// output holds the document alone, or nothing when the analysis stops.
#include "export_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "call_graph.h"
#include "command_line.h"
#include "dot_export.h"
#include "driver.h"
#include "fatal.h"
#include "json_export.h"

namespace exporter {

namespace {

// Points standard output at standard error; returns a duplicate of the
// real standard output for restore_output, or stops the program.
int send_output_to_error() {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    analyser::report_and_exit("\n  Standard output cannot be written.\n");
  return saved;
}

void restore_output(int saved) {
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace

ExportRequest read_export_request(int& argc, char** argv) {
  ExportRequest request;
  std::string error;
  if (!take_export_options(argc, argv, request, error))
    analyser::report_and_exit(
        (std::string(analyser::USAGE_MESSAGE) + error + "\n").c_str());
  return request;
}

int run_export(int argc, char** argv, const ExportRequest& request) {
  analyser::SourceSet set;
  analyser::TreeLists lists;
  analyser::RunFiles files;
  int saved = send_output_to_error();
  analyser::prepare_trees(argc, argv, set, lists, files);
  restore_output(saved);

  CallGraph graph = build_call_graph(lists);
  bool written = request.format == ExportFormat::JSON
                     ? write_json(stdout, lists, set, graph)
                     : write_dot(stdout, set, graph, request.no_external);
  if (!written) {
    std::fputs("\n  Standard output cannot be written.\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace exporter
