// make_file_names: the data and listing file names of a source, always in
// the current directory.
#pragma once
#include <string>

namespace analyser {

struct FileNamePair {
  std::string first;
  std::string second;
};

// The stem of `name` with each extension appended. The stem is the text
// before the last "."; when that holds a "/" or "\", only what follows the
// last of them, cut to 15 characters, else the whole text cut to 40. A name without a "." is the
// fatal "File must have an extension"; nothing else can fail.
FileNamePair make_file_names(const char* name, const char* first_ext, const char* second_ext);

}  // namespace analyser
