// The help file: where it is found, reading it whole, and taking it apart
// into lines and topics.
#include "help/help_file.h"

#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Empty when the link cannot be read or its target holds no slash. readlink writes no terminating
// zero, so the string is built from the returned length.
std::string executable_folder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string folder(path, static_cast<size_t>(length));
  size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? "" : folder.substr(0, slash);
}

}  // namespace

std::vector<std::string> help_file_places() {
  std::vector<std::string> places{HELP_FILE_NAME};
  std::string own = executable_folder();
  // With an empty folder the joined path would be "/velmor.hlp", a file in the root directory.
  if (!own.empty()) {
    places.push_back(own + "/" + HELP_FILE_NAME);
#ifdef VELMOR_HELP_FROM_BINARY
    places.push_back(own + "/" + VELMOR_HELP_FROM_BINARY);
#endif
  }
#ifdef VELMOR_HELP_FILE
  places.push_back(VELMOR_HELP_FILE);
#endif
  return places;
}

std::string find_help_file(const std::vector<std::string>& places) {
  for (const std::string& path : places) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts; a folder of that name is
    // passed over and the search goes on.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return "";
}

const char* load_help_file(const std::string& path, HelpBuffer& buffer) {
  buffer = HelpBuffer{};
  // The empty path that find_help_file returns for "none found" becomes a failed open here, so
  // callers need no check of their own.
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    return "Unable to open help file";
  }
  const char* problem = nullptr;
  size_t size = static_cast<size_t>(info.st_size);
  // 65535 bytes still load, 65536 are refused before any memory is taken.
  if (size > HELP_FILE_LIMIT)
    problem = "Help file larger than maximum buffer size (64k)";
  else if (size == 0)
    problem = "Help file has no bytes in it";
  if (problem == nullptr) {
    buffer.bytes.reset(new (std::nothrow) char[size]);
    if (!buffer.bytes) problem = "Help file buffer memory allocation failed";
  }
  if (problem == nullptr) {
    size_t got = 0;
    while (got < size) {
      // read may deliver fewer bytes than asked, so each call continues at got and asks only for
      // the remainder. Bytes added to the file after fstat are not read.
      ssize_t n = read(fd, buffer.bytes.get() + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    buffer.size = got;  // a file that shrank while read is taken as it is now
    if (got == 0) problem = "Help file has no bytes in it";
  }
  close(fd);
  if (problem != nullptr) buffer = HelpBuffer{};
  return problem;
}

bool next_help_line(HelpReader& reader, std::string& line) {
  size_t start = reader.at;
  size_t end = start;
  while (end < reader.size && !is_line_end(reader.bytes[end])) ++end;
  if (end == reader.size) return false;  // no line end: the last line
  size_t after = end + 1;
  // In "a\r\nb" the line ends at 1 and after moves from 2 to 3, so CR LF is one end. LF CR stays
  // two ends, with an empty line between. Both false returns leave line and reader.at as they
  // were.
  if (reader.bytes[end] == '\r' && after < reader.size && reader.bytes[after] == '\n') ++after;
  if (after >= reader.size) return false;  // nothing follows it
  line.assign(reader.bytes + start, end - start);
  reader.at = after;
  return true;
}

bool find_topic(HelpReader& reader, const char* index) {
  std::string line;
  // The search starts at reader.at, not at the start of the buffer, and compares whole lines, so
  // "#F1" does not stop at "#F10".
  while (next_help_line(reader, line))
    if (line == index) return true;
  return false;
}

}  // namespace viewer
