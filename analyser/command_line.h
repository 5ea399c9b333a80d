// The analyser's command line: source names or "@cmdfile", and "/NORECUR".
#pragma once
#include "source_set.h"

namespace analyser {

inline constexpr const char* USAGE_MESSAGE =
    "\nUsage velmor file.c [file.c ...] or @cmdfile [/NORECUR]\n";

// Fills `set` from the program's arguments (argv[1] onwards), choosing the
// command file when the first argument holds "@". Every refusal is fatal.
void fill_source_set(int argc, char** argv, SourceSet& set);

// The two ways of naming the sources; fill_source_set picks one.
void parse_command_line(int argc, char** argv, SourceSet& set);
void read_command_file(int argc, char** argv, SourceSet& set);

}  // namespace analyser
