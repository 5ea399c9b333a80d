// The analyser's fatal stop, also used by the viewer once it has given the
// screen back: the fixed message on standard error, always ending its line
// so that the shell prompt starts on a line of its own.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace analyser {

void report_and_exit(const char* message) {
  std::fflush(stdout);
  std::fputs(message, stderr);
  size_t length = std::strlen(message);
  if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace analyser
