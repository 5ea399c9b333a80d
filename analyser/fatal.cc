#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace analyser {

void report_and_exit(const char* message) {
  std::fflush(stdout);
  std::fputs(message, stderr);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace analyser
