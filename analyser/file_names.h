// make_file_names: the data and listing file names of a source, always in
// the current directory.
#pragma once
#include <string>

namespace analyser {

struct FileNamePair {
  std::string first;
  std::string second;
};

// The stem of `name` (before its last ".", after its last "/" or "\",
// at most 15 characters) with each extension appended. A name without a
// "." is the fatal "File must have an extension".
FileNamePair make_file_names(const char* name, const char* first_ext,
                             const char* second_ext);

}  // namespace analyser
