// Opening for reading only what is a regular file, without blocking.
#include "source/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace analyser {

namespace {

// The errno of the last failure; 0 for a file that is not a regular file
// nor a directory (a FIFO, a device).
int last_error = 0;

}  // namespace

int open_regular(const char* name) {
  int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    last_error = errno;
    return -1;
  }
  struct stat st;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    last_error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    last_error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return -1;
  }
  return fd;
}

const char* open_reason() {
  return last_error == 0 ? "not a regular file" : std::strerror(last_error);
}

std::FILE* fopen_regular(const char* name) {
  int fd = open_regular(name);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    last_error = errno;
    ::close(fd);
  }
  return f;
}

}  // namespace analyser
