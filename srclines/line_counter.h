// The line counter's scanner: three states and the rules of each, applied
// with the longest match at every position (ties to the rule listed first).
#pragma once
#include <cstddef>
#include <cstdint>

namespace srclines {

enum ScanMode : uint8_t { NORMAL, IN_COMMENT, SKIPPING };

// Carried from one file to the next.
struct ScannerState {
  ScanMode state = NORMAL;
  uint16_t skip_depth = 0;
};

struct Counters {
  uint64_t normal_lines = 0;
  uint64_t directive_count = 0;
  uint64_t comment_count = 0;
  uint64_t comment_lines = 0;
  uint64_t skipped_lines = 0;
  uint64_t head_line_comments = 0;
};

enum class ScanEnd : uint8_t {
  COMPLETE,    // the text was counted to its end
  READ_ERROR,  // reading the stream failed; the counts are of what was read
  NO_MEMORY,   // a match longer than the usual buffers found no memory
};

struct ScanOutcome {
  ScanEnd end = ScanEnd::COMPLETE;
  // "*/" met in normal text, each one owed a "found unmatched
  // close-comment" in front of the file's report.
  uint64_t unmatched_closes = 0;
  int error = 0;  // errno of a READ_ERROR or NO_MEMORY
};

// Counts the text of `size` bytes at `data` as one file, exactly as
// count_file counts a file that holds those bytes: adds to `counters` and
// moves `state` on. Writes nothing and never stops the program; the only
// failure is ScanEnd::NO_MEMORY. Safe on any bytes (the entry point for
// fuzzing the counter).
ScanOutcome count_bytes(const unsigned char* data, size_t size, ScannerState& state,
                        Counters& counters);

// Counts one file read from descriptor `fd` (from its current offset) to
// its end, or to a read error or a lack of memory. For a `regular_file` a short
// read is taken as its end, which saves a read per file, and a large one is
// counted in pieces on threads of their own at once (use_pieces), with the
// same counts. Writes nothing and never stops the program.
ScanOutcome count_file(int fd, ScannerState& state, Counters& counters, bool regular_file = false);

// How many pieces count_file cuts a regular file into: 0 (the default)
// where that pays (from a few megabytes on, up to one a processor the
// process may run on, at most eight), 1 for none, more for that many
// wherever the file has newlines to cut after (for tests and measurements).
void use_pieces(size_t pieces);

// How blocks of plain text are scanned; the counts are the same in every
// gear.
enum class BlockGear : uint8_t {
  BYTES,     // one byte at a time, as any processor can
  PORTABLE,  // what every processor of its kind has (bytes where nothing more)
  WIDE,      // 32 bytes at a time (AVX2), where the processor has it
  WIDEST,    // the processor's widest instructions (the default)
};

// Chooses the gear. Returns false when WIDE or WIDEST was asked for and the
// processor has nothing wider than the portable gear (for WIDE: nothing of
// 32 bytes), which it then uses instead. For tests and measurements.
bool use_block_gear(BlockGear gear);

// The instructions of the gear in use ("AVX-512", "AVX2", "SSE2" or
// "bytes"), for measurements.
const char* block_gear_name();

// The lines of code: the normal lines less the directives and the lines
// that a comment opens in column 0. Below zero where a file's skipped region
// ends in it after beginning in the file before (its directives are
// counted here, its lines there).
inline int64_t code_lines(const Counters& c) {
  return static_cast<int64_t>(c.normal_lines - c.directive_count - c.head_line_comments);
}

inline int64_t file_total(const Counters& c) {
  return static_cast<int64_t>(c.directive_count + c.comment_lines + c.skipped_lines) +
         code_lines(c);
}

}  // namespace srclines
