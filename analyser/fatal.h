// The analyser's fatal stop: a fixed message on standard error, then the
// process ends with status 1.
#pragma once

namespace analyser {

// Writes `message` to standard error, adding a line end when the message
// has none of its own, and ends the process with status 1. Never returns.
[[noreturn]] void report_and_exit(const char* message);

// The stop for a file that cannot be opened, created or written: `message`
// as report_and_exit writes it, then a line "  NAME: REASON" with the file
// name and `reason` (the system's, std::strerror(errno), where it has one).
// Ends the process with status 1. Never returns.
[[noreturn]] void report_file_failure_and_exit(const char* message,
                                               const char* file_name,
                                               const char* reason);

}  // namespace analyser
