// The analyser's fatal stop, also used by the viewer once it has given the
// screen back: the fixed message on standard error, always ending its line
// so that the shell prompt starts on a line of its own, and for a file the
// line that names it and the system's reason. While reloaded trees are not
// yet in use it also deletes their data files.
#include "fatal.h"
#include "shown_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace analyser {

namespace {

// The data files to delete at a fatal stop; empty when none.
std::string& discard_physical() {
  static std::string name;
  return name;
}

std::string& discard_logical() {
  static std::string name;
  return name;
}

void write_message(const char* message) {
  std::fflush(stdout);
  std::fputs(message, stderr);
  size_t length = std::strlen(message);
  if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}

// One per thread: a worker that scans beside others takes its stops back
// to itself, while the thread that started it keeps its own.
FatalHandler& fatal_handler() {
  thread_local FatalHandler handler = nullptr;
  return handler;
}

void call_fatal_handler(int status) {
  if (fatal_handler() != nullptr) fatal_handler()(status);
}

// Deletes the data files that discard_on_fatal named, says so, and ends.
[[noreturn]] void finish() {
  if (!discard_physical().empty()) {
    ::unlink(discard_physical().c_str());
    ::unlink(discard_logical().c_str());
    std::fputs(ANALYSE_ANEW_MESSAGE, stderr);
  }
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

void discard_on_fatal(const char* physical, const char* logical) {
  discard_physical() = physical;
  discard_logical() = logical;
}

void keep_on_fatal() {
  discard_physical().clear();
  discard_logical().clear();
}

void set_fatal_handler(FatalHandler handler) { fatal_handler() = handler; }

FatalHandler current_fatal_handler() { return fatal_handler(); }

void fatal_exit(int status) {
  call_fatal_handler(status);
  std::exit(status);
}

Status stop_status(const char* message) {
  Status status;
  status.kind = Status::STOP;
  status.lines = message;
  return status;
}

Status file_stop_status(const char* message, const char* file_name, const char* reason) {
  Status status = stop_status(message);
  if (status.lines.empty() || status.lines.back() != '\n') status.lines += '\n';
  status.lines += "  " + text::shown_name(file_name) + ": " + reason + "\n";
  return status;
}

void report_and_exit(const char* message) {
  call_fatal_handler(1);
  write_message(message);
  finish();
}

void report_file_failure_and_exit(const char* message, const char* file_name, const char* reason) {
  call_fatal_handler(1);
  write_message(message);
  std::fprintf(stderr, "  %s: %s\n", text::shown_name(file_name).c_str(), reason);
  finish();
}

}  // namespace analyser
