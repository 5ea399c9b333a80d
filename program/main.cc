// velmor: analyse (or reload) the named C sources, then view the trees.
#include <csignal>
#include <cstdio>

#include "run/change_detection.h"
#include "run/command_line.h"
#include "run/driver.h"
#include "export_run.h"
#include "core_tally.h"
#include "fatal.h"
#include "key_loop.h"
#include "line_lists.h"
#include "screen.h"
#include "startup.h"
#include "terminal.h"

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) then fails with EFBIG and
  // is reported as any failed write, instead of killing the program with
  // files half written.
  std::signal(SIGXFSZ, SIG_IGN);
  if (analyser::print_help_or_version(argc, argv)) return 0;
  exporter::ExportRequest request = exporter::read_export_request(argc, argv);
  if (request.format != exporter::ExportFormat::NONE)
    return exporter::run_export(argc, argv, request);
  analyser::SourceSet set;
  analyser::TreeLists lists;
  analyser::RunFiles files;
  // After a reload, a fatal stop deletes the data files until the trees
  // are in use: shown by the viewer or, without a terminal, kept as they are.
  analyser::prepare_trees(argc, argv, set, lists, files, stdout);
  bool viewing = console::have_terminal();
  viewer::ViewerState state;
  viewer::SourceLists sources;
  if (viewing) {
    console::use_terminal(true);
    viewer::open_viewer(state, lists, sources, files.main_source.c_str(), files.physical_listing,
                        files.logical_listing, set);
    // A reload's Physical Tree is built once the first screen is up, before
    // the first key is read; a run that does not view never needs it.
    analyser::Status built = analyser::complete_trees(lists, set, files);
    if (!built.ok()) viewer::abort_viewer(built, state);
    viewer::place_physical_views(state);
  }
  analyser::keep_on_fatal();
  if (viewing)
    viewer::run_viewer(state);
  else
    std::fputs(analyser::NO_TERMINAL_MESSAGE, stderr);
  analyser::Status still_there = analyser::check_data_files(files.data);
  if (!still_there.ok()) analyser::end_with(still_there);
  // A report that could not be written (a full device) is a failed run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return 0;
}
