// The analyser's fatal stop: a fixed message on standard error, then the
// process ends with status 1.
#pragma once

namespace analyser {

// Writes `message` to standard error, adding a line end when the message
// has none of its own, and ends the process with status 1. Never returns.
[[noreturn]] void report_and_exit(const char* message);

}  // namespace analyser
