// The data files' clock: CLOCK_REALTIME_COARSE unless a test replaced it.
#include "source/clock.h"

#include <time.h>

namespace analyser {

namespace {

Stamp system_clock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return {now.tv_sec, now.tv_nsec};
}

ClockReading& clock_in_use() {
  static ClockReading clock = system_clock;
  return clock;
}

}  // namespace

Stamp data_files_clock() { return clock_in_use()(); }

ClockReading replace_data_files_clock(ClockReading clock) {
  ClockReading before = clock_in_use();
  clock_in_use() = clock != nullptr ? clock : system_clock;
  return before;
}

}  // namespace analyser
