// The help file velmor.hlp: where it is found, reading it whole into one
// buffer, and taking it apart into lines and topics. A topic is the lines
// after a line that is exactly its index string (such as "#F1"), up to the
// next line that begins with "#". Lines end with CR LF, LF or CR alike; a
// line counts only when at least one byte follows its end, so a file ends
// with a closing "#" line and one more line after it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace viewer {

inline constexpr const char* HELP_FILE_NAME = "velmor.hlp";
inline constexpr size_t HELP_FILE_LIMIT = 65535;  // bytes at most

// The help file in memory.
struct HelpBuffer {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

// Where velmor.hlp is looked for, in order: the current directory, the
// executable's own folder (the build tree), the install's data folder as
// seen from the executable's folder, and as configured.
std::vector<std::string> help_file_places();

// The first of `places` that is a file; empty if none is.
std::string find_help_file(const std::vector<std::string>& places);

// Reads the whole file at `path` into `buffer`. Returns nullptr when it
// is read, else the status line message that says why not (it cannot be
// opened, is empty, is larger than the limit, or no memory is left).
const char* load_help_file(const std::string& path, HelpBuffer& buffer);

// Walks a buffer line by line from its start.
struct HelpReader {
  const char* bytes = nullptr;
  size_t size = 0;
  size_t at = 0;
};

// Takes the next line (without its end) into `line`. False at the end of
// the buffer, which includes a last line that nothing follows.
bool next_help_line(HelpReader& reader, std::string& line);

// Places the reader after the first line equal to `index`; false when the
// buffer holds no such line.
bool find_topic(HelpReader& reader, const char* index);

}  // namespace viewer
