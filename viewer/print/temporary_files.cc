// Nameless temporary files: mkostemp's exclusive creation under a name
// nobody chose, then the name removed before anything is written.
#include "print/temporary_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace viewer {

namespace {

// The folder the temporary files go in: TMPDIR when it is set and not
// empty, else /tmp.
const char* temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// A new, empty, nameless file open for reading and writing (close on
// exec), or -1 (errno set) when none can be made.
int create_temporary_file() {
  std::string name = std::string(temporary_folder()) + "/velmor-print-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (unlink(name.c_str()) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

std::FILE* create_temporary_stream() {
  int fd = create_temporary_file();
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "w+b");
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace viewer
