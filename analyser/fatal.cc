// The analyser's fatal stop, also used by the viewer once it has given the
// screen back: the fixed message on standard error, always ending its line
// so that the shell prompt starts on a line of its own, and for a file the
// line that names it and the system's reason.
#include "fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace analyser {

namespace {

void write_message(const char* message) {
  std::fflush(stdout);
  std::fputs(message, stderr);
  size_t length = std::strlen(message);
  if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

void report_and_exit(const char* message) {
  write_message(message);
  std::fflush(stderr);
  std::exit(1);
}

void report_file_failure_and_exit(const char* message, const char* file_name,
                                  const char* reason) {
  write_message(message);
  std::fprintf(stderr, "  %s: %s\n", file_name, reason);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace analyser
