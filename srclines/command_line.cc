// The help text and the version of srclines. Every other argument is a
// file to count, so a file named "--help" is reached as "./--help".
#include "command_line.h"

#include <cstdio>
#include <cstring>

namespace srclines {

namespace {

const char HELP_TEXT[] =
    "Usage srclines [file ...]\n"
    "      srclines --help | --version\n"
    "\n"
    "Counts, for each C or C++ source file named, its preprocessor directives,\n"
    "its comments and the lines they cover, the lines skipped by #if 0 regions\n"
    "and its lines of code; with more than one file, totals and the average\n"
    "module size follow. With no file named it counts standard input.\n"
    "\n"
    "A name without a \".\" that does not open is tried with .C, .CPP, .CXX,\n"
    ".H, .HPP, .HXX and .CC in turn.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "The report goes to standard output; srclines writes no files. The exit\n"
    "status is 1 when a file could not be opened or the count stopped on an\n"
    "error. See srclines(1).\n";

}  // namespace

bool print_help_or_version(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(HELP_TEXT, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("srclines " SRCLINES_VERSION "\n", stdout);
      return true;
    }
  }
  return false;
}

}  // namespace srclines
