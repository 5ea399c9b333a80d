// Opening for reading only what is a regular file, without blocking.
#include "regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace analyser {

// Opens first and then checks the descriptor itself with fstat, so the file checked is the file
// read.
int open_regular(const char* name) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer.
  int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::FILE* fopen_regular(const char* name) {
  int fd = open_regular(name);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  // A failed fdopen leaves the descriptor open and still owned here.
  if (f == nullptr) ::close(fd);
  return f;
}

}  // namespace analyser
