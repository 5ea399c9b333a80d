// The C scanner: one pass over each source line, character by character,
// following comments, literals and brace depth, recording every function
// definition, function-like macro, call, goto and label of a file at the
// end of the Physical Tree. It does not parse C and does not preprocess.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "references.h"
#include "source_reader.h"
#include "trees.h"

namespace analyser {

// One open #if/#ifdef/#ifndef group: the brace depth where it began and
// the depth its first branch reached (once an #elif or #else was seen),
// each with the line of the "{" then open at depth 0.
struct ConditionalGroup {
  int32_t depth_at_if = 0;
  int32_t first_branch_depth = 0;
  bool has_alternative = false;
  int32_t open_line_at_if = 0;
  int32_t first_branch_open_line = 0;
};

struct ScanState {
  // Carried from line to line.
  int32_t line_number = 0;
  int16_t comment_depth = 0;  // 1 inside a block comment
  int32_t brace_depth = 0;
  // The open conditional groups, innermost last: every branch of a group
  // starts from the depth at its #if, and the group ends with the depth of
  // its first branch, so branches that each open or close a brace balance.
  std::vector<ConditionalGroup> conditionals;
  // Where the braces went wrong: the line where the depth first went below
  // 0, and the line of the last "{" opened at depth 0 that is still open
  // (0: none).
  int32_t first_negative_line = 0;
  int32_t last_top_open_line = 0;
  int16_t goto_seen = 0;
  int16_t case_seen = 0;
  // Reset with every line.
  int16_t paren_depth = 0;
  int16_t in_string = 0;
  int16_t in_char = 0;
  int16_t question_marks = 0;
  bool define_line = false;  // the line holds "#define"
  int16_t declaration_seen = 0;
  int16_t after_blank = 0;
  int16_t digit_start = 0;
  bool line_comment = false;  // after "//" up to the end of the source line
  char name[MAX_NAME + 1] = {};
  int16_t name_length = 0;
  char line[LINE_BUFFER_CHARS + 1] = {};
  int16_t column = 0;
  int32_t line_start = 0;
  // With /REFS: where each scanned line is looked at for references.
  ReferenceStore* references = nullptr;
};

// Scans one file and appends its entries; adds its lines to `total_lines`
// and returns its own line count in `line_count`. Adds each entry to the
// CoreTally. Stops the program on unmatched braces at the end of the file
// (that message goes to `report`, the run's report, when given), when
// memory or the memory budget runs out, and on every failure of the source
// reader (load_source_chunk). With `references` each line is also looked
// at for references to functions (note_references).
void scan_source_file(const char* file_name, TreeLists& lists,
                      int16_t file_index, int32_t& total_lines,
                      int32_t& line_count,
                      ReferenceStore* references = nullptr,
                      std::FILE* report = nullptr);

// Scans the lines of one chunk or text already in memory; the reader and
// the state belong to the caller. Used by scan_source_file and by tests.
void scan_chunk(SourceReader& reader, ScanState& state, TreeLists& lists,
                int16_t file_index, int32_t& total_lines, int32_t& line_count,
                bool& new_line);

// At a line whose first non-blank character is "#" (the caller knows it is
// outside a comment), follows #if, #ifdef, #ifndef, #elif, #else and
// #endif for the brace depth as ScanState.conditionals says; other lines
// and an #elif, #else or #endif without its #if change nothing. Stops the
// program (memory message) when the group stack cannot grow.
void follow_conditional(ScanState& state, const char* line);

// The line to look at when the braces of a file do not balance.
int32_t brace_hint_line(const ScanState& state);

// Drops reserved names and prototypes, else appends a new entry.
void record_entry(const char* name, int32_t line, int16_t kind,
                  TreeLists& lists, int16_t file_index);

// True when the line shows a definition head and a body start together.
bool one_line_definition(const char* line, int column);

// True when what follows the parameter list (from `start` in the raw
// chunk, at parenthesis depth `depth`) is a ";".
bool prototype_follows(const unsigned char* chunk, int32_t start,
                       int32_t length, int16_t depth);

}  // namespace analyser
