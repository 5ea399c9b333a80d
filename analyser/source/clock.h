// The clock of the data files: the time an analysis stamps on the data
// files it writes, read before its first source is opened. It is the
// coarse clock the system takes file times from, so that a source saved
// from then on is never older than the stamp. In-process tests put a clock
// of their own in its place to set the stamp where the rule is decided.
#pragma once
#include "source_set.h"

namespace analyser {

// Now, by the data files' clock (or by the clock put in its place).
Stamp data_files_clock();

// Puts `clock` in the system clock's place (null gives the system's back);
// returns the clock that was in use. For tests that run in process.
using ClockReading = Stamp (*)();
ClockReading replace_data_files_clock(ClockReading clock);

}  // namespace analyser
