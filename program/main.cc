// velmor: analyse (or reload) the named C sources, then view the trees.
#include <cstdio>

#include "change_detection.h"
#include "command_line.h"
#include "driver.h"
#include "export_run.h"
#include "fatal.h"
#include "key_loop.h"
#include "line_lists.h"
#include "terminal.h"

int main(int argc, char** argv) {
  if (analyser::print_help_or_version(argc, argv)) return 0;
  exporter::ExportRequest request = exporter::read_export_request(argc, argv);
  if (request.format != exporter::ExportFormat::NONE)
    return exporter::run_export(argc, argv, request);
  analyser::SourceSet set;
  analyser::TreeLists lists;
  analyser::RunFiles files;
  analyser::prepare_trees(argc, argv, set, lists, files);
  if (!console::have_terminal()) {
    analyser::keep_on_fatal();
    std::fputs(analyser::NO_TERMINAL_MESSAGE, stderr);
  } else {
    console::use_terminal(true);
    viewer::SourceLists sources;
    viewer::run_viewer(lists, sources, files.main_source.c_str(),
                       files.physical_listing, files.logical_listing, set);
  }
  analyser::check_data_files(files.data);
  // A report that could not be written (a full device) is a failed run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return 0;
}
