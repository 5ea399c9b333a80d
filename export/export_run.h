// The export run of velmor: the analysis or the reload exactly as in a
// normal run, the console report on standard error, no viewer, and one
// document on standard output.
#pragma once
#include "export_options.h"

namespace exporter {

// Reads the export switches from the command line (removing them). A
// misuse stops the program with the usage line and the broken rule on
// standard error, status 1. Returns what was asked.
ExportRequest read_export_request(int& argc, char** argv);

// Runs the export asked for by `request` (format not NONE) on the rest of
// the command line. Every stop of the analysis or the reload ends the
// program as in a normal run (message on standard error, status 1) with
// nothing on standard output. Returns the exit status: 0, or 1 when the
// document could not be written.
int run_export(int argc, char** argv, const ExportRequest& request);

}  // namespace exporter
