// The CoreTally: the one record of requested byte counts behind every
// "core used" figure, and the memory budget that stops a runaway run.
#pragma once
#include <cstdint>
#include <cstdio>

#include "fatal.h"

namespace analyser {

// Past the budget an allocation counted in the tally fails as if the heap
// were exhausted, so an endless expansion stops with the memory message.
// This is the least budget a run gets by default; the memory setting
// raises it to fit the machine.
inline constexpr int64_t CORE_BUDGET_BYTES = 256LL * 1024 * 1024;

// The counters hold requested sizes, and records take more than that in
// memory (up to about 2.5 times, and a new block of them at once); each
// time RESIDENT_LOOK_BYTES more are counted, the process's resident size is
// held to the budget as well, less a headroom for the growth until the
// next look.
inline constexpr int64_t RESIDENT_LOOK_BYTES = 1024 * 1024;
inline constexpr int64_t RESIDENT_HEADROOM_BYTES = 4 * RESIDENT_LOOK_BYTES;

struct CoreTally {
  // 64-bit, so that a budget past 2 GiB (VELMOR_MEMORY) is counted whole.
  int64_t logical_file_bytes = 0;
  int64_t physical_file_bytes = 0;
  int64_t physical_tree_bytes = 0;
  int64_t logical_tree_bytes = 0;
  int64_t executable_bytes = 0;
  int64_t total_bytes = 0;
  int64_t budget_bytes = CORE_BUDGET_BYTES;
  int64_t next_resident_look = RESIDENT_LOOK_BYTES;  // counted total
};

// The analyser's stop when memory runs out or the budget is spent.
inline constexpr const char* MEMORY_MESSAGE = "\nCannot allocate any more memory\n";
[[noreturn]] void out_of_memory();

// The memory stop of out_of_memory(), as a value (a Status of its kind).
Status memory_status();

// Ends the process with the stop, writing and doing exactly what the stop
// that made it would have: out_of_memory() for the memory stop, else
// report_and_exit with its lines. Never returns; `status` must not be ok.
[[noreturn]] void end_with(const Status& status);

// Added after the memory message while data files are read back: the
// files are sound, the budget is short of what they need.
inline constexpr const char* RELOAD_MEMORY_HINT =
    "  The data files need more memory than the budget allows: raise it with\n"
    "  VELMOR_MEMORY (such as VELMOR_MEMORY=4G) and run again.\n";

// While on, the memory stop adds RELOAD_MEMORY_HINT and leaves the data
// files in place (short of memory is no fault of theirs), whatever
// discard_on_fatal asked for other stops. Off by default.
void set_reading_data_files(bool reading);

// The program's single tally.
CoreTally& core();

// Recomputes total_bytes as the sum of the five counters.
void total_core();

// True when `bytes` more can be counted without passing the budget, and
// the resident size (looked at once per RESIDENT_LOOK_BYTES counted) is
// within it. Counting is the caller's job; this only answers.
bool core_allows(int64_t bytes);

// True when `count` pieces of `bytes` each, counted one after another,
// would each be allowed by core_allows with no look at the resident size
// falling due: then the caller may take them all without asking for each.
// False says only that it must ask for each.
bool core_allows_run(int64_t bytes, int64_t count);

// The same for memory taken in one piece: `bytes` more counted, and the
// resident size grown by `resident_growth` (what the piece will take in
// memory once filled), with the headroom, must stay within the budget.
bool core_allows_block(int64_t bytes, int64_t resident_growth);

// Counting from workers that scan side by side. Between
// core_begin_shared and core_end_shared only core_take_shared counts (from
// any thread); what it took counts toward every budget check with the
// counters. core_end_shared forgets it: the caller then adds each piece's
// bytes to its counter.
void core_begin_shared();
void core_end_shared();

// True, and `bytes` taken, when they fit the budget with everything
// counted so far; the resident size is looked at once per
// RESIDENT_LOOK_BYTES taken by all workers together. Thread-safe.
bool core_take_shared(int64_t bytes);

// Takes the process's resident size as the executable's footprint, writes
// "  VELMOR executable core used: %ldK\n" on `report`, zeroes the other
// counters.
void report_executable_core(std::FILE* report);

// The resident size as first asked for; the driver asks at start-up.
int64_t startup_resident_bytes();

}  // namespace analyser
