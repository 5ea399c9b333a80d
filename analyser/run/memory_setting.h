// The memory budget a run may use: by default the larger of
// CORE_BUDGET_BYTES and a quarter of the memory the process may use, or the
// size the environment variable VELMOR_MEMORY gives.
#pragma once
#include <cstdint>
#include <string>

namespace analyser {

// The least budget a run can work in: the program itself and the headroom
// of the resident-size check take most of it.
inline constexpr int64_t MIN_MEMORY_BYTES = 16LL * 1024 * 1024;

inline constexpr const char* MEMORY_SIZE_RULE =
    "VELMOR_MEMORY is a size of at least 16M: a whole number of bytes, or of "
    "K, M or G (1024 each), such as 512M or 2G";

// Reads a size such as "2G", "512M", "65536K" or "1048576" (bytes); the
// letter may be lower case. False for anything else, for a size below
// MIN_MEMORY_BYTES and for one past 2^62 bytes.
bool parse_memory_size(const char* text, int64_t& bytes);

// The memory the process may use: the machine's physical memory, and the
// lowest limit of the control groups it runs in (0 for either when it
// cannot be read or there is none).
struct MemoryLimits {
  int64_t physical_bytes = 0;
  int64_t group_limit_bytes = 0;
};

// Reads the limits from the files the kernel shows under `root` ("" for
// the system itself; a test names a directory of its own): MemTotal of
// proc/meminfo, and for the groups named in proc/self/cgroup the
// memory.max (version 2) or memory.limit_in_bytes (version 1) of each
// group and its parents under sys/fs/cgroup. Never fails.
MemoryLimits read_memory_limits(const std::string& root);

// The budget when VELMOR_MEMORY is not set: a quarter of the physical
// memory, or of the group's limit where that is lower, and never below
// CORE_BUDGET_BYTES.
int64_t default_memory_budget(const MemoryLimits& limits);

// Sets the CoreTally's budget: from VELMOR_MEMORY when it is set and not
// empty, else default_memory_budget of the system's limits. A value that
// parse_memory_size refuses is a usage error naming MEMORY_SIZE_RULE (the
// fatal stop).
void apply_memory_setting();

}  // namespace analyser
