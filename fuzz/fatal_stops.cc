// The analyser's fatal stops under the fuzzer: inside guarded() the stop is
// thrown back to the target as a FatalStop before its message is written
// (the fuzzer's output would drown in them), so that the exception leaves
// through code compiled to unwind and every destructor on the way runs.
// Outside guarded() a stop ends the process as usual. Compiled into the
// targets that run the analyser.
#include "fatal.h"
#include "fuzz_support.h"

namespace fuzzing {

namespace {

void throw_when_guarded(int status) {
  if (guard_depth() > 0) throw FatalStop{status};
}

[[maybe_unused]] const bool handler_set = [] {
  analyser::set_fatal_handler(throw_when_guarded);
  return true;
}();

}  // namespace

}  // namespace fuzzing
