// srclines' two arguments that are not file names: --help and --version.
#pragma once

namespace srclines {

// When an argument is "--help" or "--version" (the first of them counts),
// prints the help text or the version on standard output and returns
// true; otherwise prints nothing and returns false. Cannot fail.
bool print_help_or_version(int argc, char** argv);

}  // namespace srclines
