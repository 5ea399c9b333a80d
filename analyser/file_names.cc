// The stem of a source or data file name with two extensions: the names of
// the data and listing files, which always lie in the current directory.
#include "file_names.h"

#include <cstring>

#include "fatal.h"

namespace analyser {

FileNamePair make_file_names(const char* name, const char* first_ext, const char* second_ext) {
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) report_and_exit("\nFile must have an extension\n");
  std::string stem(name, static_cast<size_t>(dot - name));
  // The folders go first, whatever their length: a long path cut to 40
  // characters before its last separator would leave a folder's piece.
  size_t sep = stem.find_last_of("/\\");
  if (sep != std::string::npos) {
    stem = stem.substr(sep + 1);
    if (stem.size() > 15) stem.resize(15);
  } else if (stem.size() > 40) {
    stem.resize(40);
  }
  return {stem + first_ext, stem + second_ext};
}

}  // namespace analyser
