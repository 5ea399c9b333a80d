// srclines [file ...]: counts directives, comments, skipped lines and lines
// of code of each file, or of standard input when no file is named.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "line_counter.h"
#include "reports.h"
#include "shown_names.h"

namespace {

const char* const DEFAULT_EXTENSIONS[] = {".C", ".CPP", ".CXX", ".H", ".HPP", ".HXX", ".CC"};

// True while the output so far ends with a line end (or is empty), so that
// the run can end its output with one.
bool output_at_line_start = true;

// Opens a regular file for reading; returns its descriptor, or -1. A FIFO
// or a device would make the count wait or run without end, so it is not
// opened as a source; opening does not wait for a FIFO's writer.
int open_text(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Ends the output with a line end when it lacks one and gives the exit
// status: 1 when standard output could not be written, else `status`.
int finish_output(int status) {
  if (!output_at_line_start) std::fputc('\n', stdout);
  output_at_line_start = true;
  errno = 0;
  bool failed = std::fflush(stdout) != 0;
  int error = errno;
  if (failed || std::ferror(stdout)) {
    std::fprintf(stderr, "srclines: cannot write standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return 1;
  }
  return status;
}

// Writes the messages owed for the text just counted; true when it was
// counted to its end. A text that could not be read to its end is named on
// standard error and counts for nothing (the output so far first ends its
// line, so that the two streams read well together).
bool settle(const srclines::ScanOutcome& outcome, const char* name) {
  if (outcome.end != srclines::ScanEnd::COMPLETE) {
    if (!output_at_line_start) std::fputc('\n', stdout);
    output_at_line_start = true;
    std::fflush(stdout);
    std::fprintf(stderr, "srclines: cannot read %s: %s\n", text::shown_name(name).c_str(),
                 std::strerror(outcome.error != 0 ? outcome.error : EIO));
    return false;
  }
  for (uint64_t i = 0; i < outcome.unmatched_closes; ++i) {
    std::fputs("found unmatched close-comment", stdout);
    output_at_line_start = false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (srclines::print_help_or_version(argc, argv)) return finish_output(0);
  srclines::ScannerState state;
  srclines::Totals totals;
  if (argc < 2) {
    srclines::Counters counters;
    if (!settle(srclines::count_file(STDIN_FILENO, state, counters), "standard input"))
      return finish_output(1);
    srclines::add_to_totals(totals, counters);
    srclines::print_totals_report(totals);
    output_at_line_start = false;
    return finish_output(0);
  }
  bool any_missing = false;  // or unreadable
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    int fd = open_text(name);
    if (fd < 0 && std::strchr(argv[i], '.') == nullptr) {
      for (const char* ext : DEFAULT_EXTENSIONS) {
        fd = open_text(std::string(argv[i]) + ext);
        if (fd >= 0) {
          name = std::string(argv[i]) + ext;
          break;
        }
      }
    }
    if (fd < 0) {
      std::printf("\n\nError: Unable to open %s\n", text::shown_name(argv[i]).c_str());
      output_at_line_start = true;
      any_missing = true;
      continue;
    }
    srclines::Counters counters;
    // A file that cannot be read to its end leaves the state carried to
    // the next file as it was before it.
    srclines::ScannerState before = state;
    srclines::ScanOutcome outcome =
        srclines::count_file(fd, state, counters, /*regular_file=*/true);
    close(fd);
    if (!settle(outcome, name.c_str())) {
      state = before;
      any_missing = true;
      continue;
    }
    srclines::add_to_totals(totals, counters);
    srclines::print_file_report(name.c_str(), counters);
    output_at_line_start = false;
  }
  if (totals.modules > 1) srclines::print_totals_report(totals);
  return finish_output(any_missing ? 1 : 0);
}
