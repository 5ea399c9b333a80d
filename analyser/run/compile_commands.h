// A build's own list of its files: the JSON compilation database that
// build tools write (`velmor @compile_commands.json`), taken as a command
// file is: the .c files of its entries in order, each entry's -I folders
// as /I= (so /HEADERS is on), /MANY whenever the names do not fit the
// original layout, and the switches that follow it on the command line.
#pragma once
#include <string>

#include "fatal.h"
#include "source_set.h"

namespace analyser {

// True when the command file argument names a JSON file (ends in ".json").
bool is_compile_commands(const char* argument);

// Where a fault lies in a text: its line and column, both from 1, for the
// byte at `offset` (0-based).
struct TextPlace {
  long line = 1;
  long column = 1;
};
TextPlace place_of(const std::string& text, size_t offset);

// What a compilation database adds to a source set, or the first fault:
// `fault` empty when the text is sound, else a message that names the
// line and column. Relative files and folders are taken from each entry's
// "directory"; a name within `current_dir` is given relative to it.
struct BuildList {
  std::vector<std::string> sources;
  std::vector<std::string> folders;
  std::string fault;
};
BuildList read_build_list(const std::string& text, const std::string& current_dir);

// Fills `set` from argv[1] ("@" and the JSON file's name) and the switches
// after it. A file that does not open gives back the stop of a command
// file; a malformed one, an entry without its fields, no .c file, or
// another word than a switch after it gives back a usage error.
[[nodiscard]] Status read_compile_commands(int argc, char** argv, SourceSet& set);

}  // namespace analyser
