// The memory budget a run may use: CORE_BUDGET_BYTES, or the size the
// environment variable VELMOR_MEMORY gives.
#pragma once
#include <cstdint>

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

// Sets the CoreTally's budget from VELMOR_MEMORY when it is set and not
// empty; a value that parse_memory_size refuses is a usage error naming
// MEMORY_SIZE_RULE (the fatal stop).
void apply_memory_setting();

}  // namespace analyser
