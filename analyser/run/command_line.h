// The analyser's command line: source names or "@cmdfile", "/NORECUR",
// "/BRIEF" and "/REFS"; also --help and --version.
#pragma once
#include <string>

#include "fatal.h"
#include "source_set.h"

namespace analyser {

// The switches a run takes, as the usage line names them; a new switch is
// added here.
#define VELMOR_USAGE_SWITCHES "[/NORECUR] [/BRIEF] [/REFS] [/MANY] [/ROOT=name] [/HEADERS] [/I=DIR]"

// The usage lines, as the help text opens with them.
#define VELMOR_USAGE_LINES                                                          \
  "Usage velmor file.c [file.c ...] or @cmdfile " VELMOR_USAGE_SWITCHES             \
  "\n"                                                                              \
  "      velmor --export json|dot|html [--no-external] [--from name] [--to name]\n" \
  "             [--depth n] file.c ... | @cmdfile\n"

inline constexpr const char* USAGE_MESSAGE = "\n" VELMOR_USAGE_LINES;

// The usage stop: USAGE_MESSAGE and "  ARGUMENT: RULE" on the next line.
Status usage_status(const std::string& argument, const char* rule);

// When an argument is "--help" (or "-h") or "--version" (the first of them
// counts), prints the help text or the version on standard output and
// returns true; otherwise prints nothing and returns false. When the text
// cannot be written (a full device), stops the program with a message on
// standard error and status 1.
bool print_help_or_version(int argc, char** argv);

// Fills `set` from the program's arguments (argv[1] onwards), choosing the
// command file when the first argument holds "@". Every refusal of the
// command line, a command file or a build's list of files is given back:
// a usage error (usage_status), "Too many .c files", and a command file
// that does not open (with its name and the system's reason).
[[nodiscard]] Status fill_source_set(int argc, char** argv, SourceSet& set);

}  // namespace analyser
