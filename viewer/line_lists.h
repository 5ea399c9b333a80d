// The source line lists of the two file views: each source file in memory
// as a doubly linked list of TextLines, one per line (or per piece of a long
// line), each with the line's number in the file.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace viewer {

struct TextLine {
  const char* text = nullptr;  // without the line end, zero-terminated
  int32_t line_number = 0;
  TextLine* next = nullptr;
  TextLine* prev = nullptr;
};

// Owns its lines and their texts; both come from blocks that never move.
struct LineList {
  TextLine* head = nullptr;
  TextLine* walk = nullptr;
  TextLine* tail = nullptr;
  std::vector<std::unique_ptr<TextLine[]>> line_blocks;
  std::vector<std::unique_ptr<char[]>> text_blocks;
  size_t lines_used = 0;  // in the last line block
  size_t text_used = 0;   // in the last text block
};

struct SourceLists {
  LineList logical_lines;
  LineList physical_lines;
};

inline constexpr int LOAD_PIECE = 131;        // characters of one TextLine at most
inline constexpr int32_t LINE_OVERHEAD = 15;  // counted per line beside its text

enum LoadResult {
  LOAD_DONE = 0,
  LOAD_UNREADABLE = 1,     // cannot be opened, or a read failed
  LOAD_OUT_OF_MEMORY = 2,  // a line could not be allocated (or the budget is spent)
  LOAD_STOPPED = 3,        // the watcher asked to stop
};

// What the loader tells its caller while it works; either call may be left
// out. `opened` runs once the file is open, `line_stored` after every line
// (the core total is up to date then) and stops the load by returning false.
struct LoadProgress {
  void (*opened)(void* context) = nullptr;
  bool (*line_stored)(void* context) = nullptr;
  void* context = nullptr;
};

// Reads a source file into the empty list, adding each line's length + 15
// to `counter` and keeping the CoreTally's total. Lines end at CR LF, LF or
// CR; a line of more than 131 characters is kept in pieces that all carry
// its number (a UTF-8 character is never parted between two pieces).
// Anything but LOAD_DONE leaves the list empty and `counter` 0. Never stops
// the program.
LoadResult load_lines(LineList& list, const char* file_name, int64_t& counter,
                      const LoadProgress& progress = {});

// Makes the empty list `to` a copy of `from`, a list just loaded (its lines
// in the order made), block by block, counting in `counter` what `from`
// counts (`from_counter`) and linked both ways. LOAD_OUT_OF_MEMORY (and
// `to` empty) when the budget or memory does not allow it.
LoadResult copy_lines(const LineList& from, int64_t from_counter, LineList& to, int64_t& counter);

// Sets every line's prev to the line before it.
void link_back(LineList& list);

// Frees every line; `counter` (the list's CoreTally counter) goes back to 0
// and the total is recomputed.
void free_lines(LineList& list, int64_t& counter);

// The first line whose number is `number`, or null.
TextLine* find_line(const LineList& list, int32_t number);

}  // namespace viewer
