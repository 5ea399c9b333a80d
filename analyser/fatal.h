// The analyser's fatal stop: a fixed message on standard error, then the
// process ends with status 1.
#pragma once

namespace analyser {

[[noreturn]] void report_and_exit(const char* message);

}  // namespace analyser
