// The C scanner: one pass over each source line, character by character,
// following comments, literals and brace depth, recording every function
// definition, function-like macro, call, goto and label of a file at the
// end of the Physical Tree. It does not parse C and does not preprocess.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fatal.h"
#include "name_map.h"
#include "references/references.h"
#include "scan/byte_runs.h"
#include "source/source_reader.h"
#include "trees.h"

namespace analyser {

struct IncludeScan;
struct MacroAliases;

// One open #if/#ifdef/#ifndef group: the brace depth where it began and
// the depth its first branch reached (once an #elif or #else was seen),
// each with the line of the "{" then open at depth 0.
struct ConditionalGroup {
  int32_t depth_at_if = 0;
  int32_t first_branch_depth = 0;
  bool has_alternative = false;
  int32_t open_line_at_if = 0;
  int32_t first_branch_open_line = 0;
  // What the outermost brace belonged to (BraceRegion) at the #if and at
  // the first branch's end, and whether a definition's body was next at
  // the #if: a later branch may open the same body ("f(void)" "#ifdef A"
  // "{...}" "#else" "{...}" "#endif").
  uint8_t region_at_if = 0;
  uint8_t first_branch_region = 0;
  bool body_next_at_if = false;
  // The branch so far that moved the depth most from the depth at #if:
  // its depth, its open line and its region (WIDEST_BRANCH).
  int32_t widest_depth = 0;
  int32_t widest_open_line = 0;
  uint8_t widest_region = 0;
  // The definition whose body was open, or whose head was read (owner),
  // at the #if, at the first branch's end and at the widest branch's end;
  // and whether the first branch ended with a head whose body is next.
  TreeEntry* owner_at_if = nullptr;
  TreeEntry* first_branch_owner = nullptr;
  TreeEntry* widest_owner = nullptr;
  bool first_branch_body_next = false;
  // The heads its branches ended with, each waiting for a body or with
  // one open that the branch opened: alternative heads of one body.
  std::vector<TreeEntry*> heads;
};

// Where the current statement stands, for telling a local prototype inside
// a body (type words, an optional "*", the name, "(") from a call.
enum StatementPrefix : uint8_t {
  PREFIX_NONE = 0,   // something other than type words came first
  PREFIX_START = 1,  // nothing yet since ";", "{" or "}"
  PREFIX_TYPES = 2,  // type words and "*" only
  PREFIX_NAMED = 3,  // type words, then one name followed by blanks
};

// What kind of preprocessor directive the current line belongs to.
enum DirectiveKind : uint8_t {
  NO_DIRECTIVE = 0,
  DEFINE_DIRECTIVE = 1,
  OTHER_DIRECTIVE = 2,
};

// How the braces of an #if group's branches count (a file is read again
// the next way when its braces do not balance read the way before).
enum BranchReading : uint8_t {
  FIRST_BRANCH = 0,   // each branch from the depth at #if; after #endif the first's
  WIDEST_BRANCH = 1,  // as the first, but after #endif the depth of the branch
                      // that moved it most (the first of those that tie)
  EVERY_BRANCH = 2,   // every brace counted, the directives aside
  OTHER_BRANCH = 3,   // as the first, but after #endif the last branch's depth
};

// What the outermost open brace belongs to (ScanState.region).
enum BraceRegion : uint8_t {
  REGION_NONE = 0,      // no brace open
  REGION_FUNCTION = 1,  // a function's body
  REGION_OTHER = 2,     // anything else: entries inside it are none
};

// What a statement at brace depth 0 has shown so far (ScanState.file_scope).
enum FileScopeMark : uint8_t {
  FILE_SCOPE_AGGREGATE = 1,    // "struct", "union" or "enum"
  FILE_SCOPE_INITIALISER = 2,  // "="
};

struct ScanState {
  BranchReading reading = FIRST_BRANCH;
  // How the lines are walked: the gear set for the process when the scan
  // began (both gears make the same entries).
  ScanGear gear = scan_gear();
  // Carried from line to line.
  int32_t line_number = 0;
  int16_t comment_depth = 0;  // 1 inside a block comment
  int32_t brace_depth = 0;
  // The open conditional groups, innermost last: every branch of a group
  // starts from the depth at its #if, and the group ends with the depth of
  // its first branch (its last with OTHER_BRANCH), so branches that each
  // open or close a brace balance.
  std::vector<ConditionalGroup> conditionals;
  // Where the braces went wrong: the line where the depth first went below
  // 0, and the line of the last "{" opened at depth 0 that is still open
  // (0: none).
  int32_t first_negative_line = 0;
  int32_t last_top_open_line = 0;
  // Blocks of linkage (`extern "C" {`) open at brace depth 0: their braces
  // are not counted.
  int16_t linkage_blocks = 0;
  int16_t goto_seen = 0;
  int16_t case_seen = 0;
  // Parentheses open outside comments and literals since the last "{",
  // "}" or ";"; and at brace depth 0 the last name inside the group that
  // last closed to none (a definition's name may be written in one).
  int32_t parens = 0;
  uint8_t statement = PREFIX_START;
  char group_name[MAX_NAME + 1] = {};
  int16_t group_length = 0;
  int32_t group_line = 0;  // the line where that group closed
  // The directive the line belongs to, and whether the next line continues
  // it (a backslash at the end).
  uint8_t directive = NO_DIRECTIVE;
  bool directive_continues = false;
  // A name that ended its line stays the name being collected, since C
  // lets a "(" follow on a later line; this is its line (0: none).
  int32_t carried_line = 0;
  int32_t name_start_line = 0;  // the line where the name being collected began
  // A "." or "->" came last, outside: the next name is a member's, and
  // whether the name being collected is one.
  bool member_pending = false;
  bool member_name = false;
  // What the outermost open brace belongs to: a function's body, or
  // something else (a struct, union or enum body, an initialiser) where no
  // call, label or goto is recorded. Every file starts outside.
  uint8_t region = REGION_NONE;
  // At brace depth 0 since the statement began: FILE_SCOPE_ bits.
  uint8_t file_scope = 0;
  // A definition's head was read: the next "{" at depth 0 opens its body
  // (K&R parameter declarations and their ";" may come between).
  bool body_next = false;
  // The definition whose body is open (or whose head was read, body_next),
  // and the last definition this reading appended: the entries appended
  // go to the last. They differ only when an #if group's branches each
  // hold a head ("#if A" "int main(void) {" "#else" "int wmain(void) {"
  // "#endif" and one body): the branch the group ends with owns what
  // follows, and the scanner appends its head again (a continuation, one
  // function with the first when duplicates are removed).
  TreeEntry* owner = nullptr;
  TreeEntry* last_definition = nullptr;
  // The other heads of the body open or next (sharers) and the entry
  // after which its entries begin: when the body closes, each of them is
  // appended with a copy of its entries, since each branch's build
  // compiles that body with its own head.
  std::vector<TreeEntry*> sharers;
  TreeEntry* shared_from = nullptr;
  int32_t continuations = 0;  // heads appended again so
  // At brace depth 0, the first name followed by "(" inside a group that
  // is itself open: the name a function returning a function pointer
  // defines ("void (*sym(int a))(void) {"), and its line.
  char inner_name[MAX_NAME + 1] = {};
  int16_t inner_length = 0;
  int32_t inner_line = 0;
  // Names this file defined as functions, and those of them a later
  // function-like macro hides (#undef lifts it): a call of one of those is
  // a use of the macro.
  NameMap<bool> defined_here;
  std::unordered_set<std::string> hidden_by_macro;
  // A bit for the length of each name ever hidden (its length % 64): most
  // calls are passed over without a look-up.
  uint64_t hidden_lengths = 0;
  // The line ended with a backslash: the next one is spliced to it, so a
  // literal or a "//" comment open at its end goes on there.
  bool spliced = false;
  // Reset with every line (unless it is spliced to the line before).
  int16_t in_string = 0;
  int16_t in_char = 0;
  int32_t question_marks = 0;
  int16_t after_blank = 0;
  int16_t digit_start = 0;
  bool line_comment = false;  // after "//" up to the end of the source line
  char name[MAX_NAME + 1] = {};
  int16_t name_length = 0;
  // The line being scanned, whole, its NUL bytes read as blanks and a NUL
  // where its line end was, `line_length` bytes before it: in the fast
  // gear in place in the reader's copy of its chunk (next_line_in_place),
  // in the byte-at-a-time gear in `line_copy`.
  char* line = nullptr;
  int32_t line_length = 0;
  std::string line_copy;
  int32_t line_start = 0;
  // With /REFS: where each scanned line is looked at for references.
  ReferenceStore* references = nullptr;
  // With /HEADERS: where the included files are looked up and queued.
  IncludeScan* includes = nullptr;
  // Without /REFS: where object-like macros that name a function are kept.
  MacroAliases* aliases = nullptr;
  // The reader's stop, met in this file or one read in place: the scan
  // ends there and gives it back.
  Status stop;
};

// Scans one file and appends its entries; adds its lines to `total_lines`
// and returns its own line count in `line_count`. Adds each entry to the
// CoreTally. The braces are counted with the first branch of each #if
// (FIRST_BRANCH); when they do not balance so (the depth at the end is not
// 0, or went below 0), the file is read again with WIDEST_BRANCH,
// EVERY_BRANCH and OTHER_BRANCH, and of the readings that balance the one
// that finds the most definitions is kept (the earlier of two that tie),
// with its entries alone: a reading that balances only by chance hides
// definitions inside bodies. When none does, the first reading's entries
// stay and: with `go_on` the line to look at is given back (the file's
// open bodies end with it); without, the unmatched-braces message is
// written (on `report`, the run's report, when given) and a WRITTEN stop
// given back. `unmatched_line` is 0 when the braces balance. Every failure
// of the source reader (load_source_chunk) is given back as its stop; the
// program still stops itself when memory or the memory budget runs out.
// With `references` each line is also looked at for references to
// functions (note_references).
struct FileScan {
  Status status;
  int32_t unmatched_line = 0;
};
[[nodiscard]] FileScan scan_source_file(const char* file_name, TreeLists& lists, int16_t file_index,
                                        int32_t& total_lines, int32_t& line_count,
                                        ReferenceStore* references = nullptr,
                                        std::FILE* report = nullptr,
                                        IncludeScan* includes = nullptr, bool go_on = false,
                                        MacroAliases* aliases = nullptr);

// Scans the lines of one chunk or text already in memory; the reader and
// the state belong to the caller. Used by scan_source_file and by tests.
// A stop of a file read in place ends it early, in `state.stop`.
void scan_chunk(SourceReader& reader, ScanState& state, TreeLists& lists, int16_t file_index,
                int32_t& total_lines, int32_t& line_count);

// Drops reserved names and prototypes, else appends a new entry.
void record_entry(const char* name, int32_t line, int16_t kind, TreeLists& lists,
                  int16_t file_index);

// What follows a parameter list at file level, read in the raw chunk from
// `start` (just after its "(") as C reads it: comments, literals and line
// ends skipped, nested parentheses followed.
enum class HeadFollows : uint8_t {
  BODY,         // a "{" (after K&R parameter declarations, if any): a definition
  DECLARATION,  // ";", "," or "=" and the like: a prototype or declaration
  WRAPPER,      // another "(" group or a declarator: the name only wraps it
};
HeadFollows head_follows(const unsigned char* chunk, int32_t start, int32_t length);

}  // namespace analyser
