// The source line lists of the two file views: each source file in memory
// as a doubly linked list of TextLines, one per line (or per piece of a long
// line), each with the line's number in the file.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace viewer {

struct ViewerState;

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

inline constexpr int LOAD_PIECE = 131;  // characters of one TextLine at most

// Reads a source file into the list, showing the running core total on
// the prompt line and stopping the program on Esc or when memory runs out.
// Returns 0, or 1 when the file cannot be opened or a read fails.
int load_lines(LineList& list, const char* file_name, ViewerState& state);

// Sets every line's prev to the line before it.
void link_back(LineList& list);

// Frees every line; the list's core counter goes back to 0.
void free_lines(LineList& list, const ViewerState& state);

}  // namespace viewer
