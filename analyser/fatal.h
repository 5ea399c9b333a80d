// The analyser's fatal stop: a fixed message on standard error, then the
// process ends with status 1.
#pragma once
#include <cstdint>
#include <string>

namespace analyser {

// What a step that can come to a stop gives back for its caller to read:
// done, or the stop with the lines it writes on standard error. The caller
// acts on it, or ends the process with it (end_with, beside the memory
// stop in core_tally.h) where the process may end: in the driver and in
// program/main.cc.
struct Status {
  // WRITTEN: a stop that has written its own message where it belongs
  // (the run's report); the run ends with status 1 and writes no more.
  enum Kind : uint8_t { DONE, STOP, MEMORY, WRITTEN } kind = DONE;
  std::string lines;  // a STOP's message, and for a file its name and reason
  bool ok() const { return kind == DONE; }
};

// The stop of report_and_exit(message), as a value.
Status stop_status(const char* message);

// The stop of report_file_failure_and_exit, as a value.
Status file_stop_status(const char* message, const char* file_name, const char* reason);

// Writes `message` to standard error, adding a line end when the message
// has none of its own, and ends the process with status 1. Never returns.
[[noreturn]] void report_and_exit(const char* message);

// Called first at every fatal stop with the status the process would end
// with; when it returns, the stop goes on as usual (its message, the data
// files, the end). None by default. A caller that must outlive a stop (a
// fuzz target, which throws it back to itself) sets one; null takes it away.
// Each thread has its own: set_fatal_handler sets the calling thread's.
using FatalHandler = void (*)(int status);
void set_fatal_handler(FatalHandler handler);

// The calling thread's handler (null when none).
FatalHandler current_fatal_handler();

// Ends the process with `status` through the fatal handler: the stop of a
// caller that has written its own message. Never returns.
[[noreturn]] void fatal_exit(int status);

// The line a fatal stop adds when it has deleted the data files.
inline constexpr const char* ANALYSE_ANEW_MESSAGE =
    "  The data files were deleted: the next run analyses the sources anew.\n";

// From now on a fatal stop also deletes these two data files and says so,
// so that trees which cannot be used are not reloaded by every later run.
void discard_on_fatal(const char* physical, const char* logical);

// Ends discard_on_fatal: the reloaded trees are in use.
void keep_on_fatal();
// The stop for a file that cannot be opened, created or written: `message`
// as report_and_exit writes it, then a line "  NAME: REASON" with the file
// name and `reason` (the system's, std::strerror(errno), where it has one).
// Ends the process with status 1. Never returns.
[[noreturn]] void report_file_failure_and_exit(const char* message, const char* file_name,
                                               const char* reason);

}  // namespace analyser
