// The parts of the scanner that its files share: the state helpers every
// rule uses (a name emptied, the flags reset, inside a comment or literal)
// and the rules one file calls in another. The scanner is split by concern:
// the character loop over a line (scanner_line.cc), the statement rules
// that record definitions, calls, labels, gotos and macros
// (scanner_statements.cc), the reader of what follows a definition's head
// (definition_head.cc), the #if groups followed for the brace depth and
// for the bodies' owners (conditional_groups.cc), and the loop over chunks
// and lines (scanner.cc).
#pragma once
#include <cstddef>
#include <cstdint>

#include "scan/scanner.h"
#include "source/source_reader.h"
#include "trees.h"

namespace analyser::scanning {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_name_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline void empty_name(ScanState& s) {
  s.name_length = 0;
  s.name[0] = '\0';
}

// The token so far is dropped: no name, no blank after it, no number.
inline void drop_token(ScanState& s) {
  empty_name(s);
  s.after_blank = 0;
  s.digit_start = 0;
}

inline void reset(ScanState& s) {
  drop_token(s);
  s.goto_seen = 0;
  s.case_seen = 0;
}

inline void clear_digit_goto_case(ScanState& s) {
  s.digit_start = 0;
  s.goto_seen = 0;
  s.case_seen = 0;
}

inline bool inside(const ScanState& s) {
  return s.comment_depth != 0 || s.line_comment || s.in_string || s.in_char;
}

inline bool in_comment(const ScanState& s) { return s.comment_depth != 0 || s.line_comment; }

inline void blank(ScanState& s, int column) { s.line[column] = ' '; }

// A ";", "{" or "}" outside: a new statement starts, no group is open.
inline void statement_ends(ScanState& s) {
  s.statement = PREFIX_START;
  s.parens = 0;
  s.file_scope = 0;
  s.inner_length = 0;
}

// The character loop over the line at ScanState.line (scanner_line.cc).
void scan_line(ScanState& s, const SourceReader& reader, TreeLists& lists, int16_t file_index);

// A name ended by a blank or another character: type words (and the
// qualifiers) carry a statement's declaration prefix on; a name ended by a
// blank may still be the prototype's name.
void end_word(ScanState& s);

// A word ended at brace depth 0: "struct", "union" and "enum" mark the
// statement (FileScopeMark).
void note_file_scope_word(ScanState& s);

// A "{" outside at brace depth 0, no block of linkage: what it opens
// (ScanState.region). The body of the definition just read; a struct,
// union or enum body or an initialiser, where nothing is recorded; else a
// body whose head was no definition the rules read ("YY_DECL {"): a
// definition of the name before the brace, or, with none, a body where
// nothing is recorded. Always true: the brace opens a level.
void open_at_file_scope(ScanState& s, TreeLists& lists, int16_t file_index);

// ":" outside, or ";" after "goto": a label or the target of a goto.
void label_or_goto(ScanState& s, int column, TreeLists& lists, int16_t file_index);

// A "(" outside comments and literals: a name before it is a definition,
// a call or a prototype; a definition's name may also be the last name of
// the group just closed ("int (name) (void) {").
void name_and_paren(ScanState& s, int column, const SourceReader& reader, TreeLists& lists,
                    int16_t file_index);

// The line of the name before a "(" at `column`: the line before when the
// name was carried over and nothing but blanks stands before the "(".
int32_t name_line(const ScanState& s, int column);

// At a directive's line ("#" first, `hash` pointing at it): its kind; a
// #define of a function-like macro (its name followed at once by "(")
// records the macro. Nothing else on a directive's lines is recorded.
uint8_t start_directive(ScanState& s, const char* hash, TreeLists& lists, int16_t file_index);

// Appends an entry whose name is known not to be reserved.
TreeEntry* append_recorded(const char* name, size_t length, int32_t line, int16_t kind,
                           TreeLists& lists, int16_t file_index);

// Appends a DEFN entry and notes its name as defined in this file.
void record_definition(ScanState& s, const char* name, size_t length, int32_t line,
                       TreeLists& lists, int16_t file_index);

// At a line whose first non-blank character is "#" (the caller knows it is
// outside a comment), follows #if, #ifdef, #ifndef, #elif, #else and
// #endif for the brace depth as ScanState.conditionals and its reading
// say, and for the definition that what follows belongs to; other lines
// and an #elif, #else or #endif without its #if change nothing. Stops the
// program (memory message) when the group stack cannot grow
// (conditional_groups.cc).
void follow_conditional(ScanState& s, const char* line, TreeLists& lists, int16_t file_index);

// At the end of a body that alternative heads share (ScanState.sharers):
// appends each other head with a copy of the body's entries.
void share_body(ScanState& s, TreeLists& lists, int16_t file_index);

// True when the "{" at `at` in the raw chunk follows `extern "C"` (or
// "C++"): a block of linkage, whose braces are no body (linkage_block.cc).
bool opens_linkage_block(const unsigned char* chunk, int32_t at);

// True when the last character before `at` in the raw chunk, line ends and
// blanks aside, is ")" (definition_head.cc).
bool group_just_closed(const unsigned char* chunk, int32_t at);

}  // namespace analyser::scanning
