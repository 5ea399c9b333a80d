// The scanner's loop over a file: chunks from the source reader, lines
// from each chunk, the fields reset with every line, directive lines
// recognised where they start (conditional groups followed for the brace
// depth), each line handed to the character loop and, with /REFS, to the
// look for references; at the end of the file the braces must balance,
// under one of the readings of the #if branches.
#include "scan/scanner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core_tally.h"
#include "trees.h"
#include "fatal.h"
#include "scan/included_files.h"
#include "scan/object_macros.h"
#include "scan/scanner_rules.h"
#include "shown_names.h"

namespace analyser {

using namespace scanning;

namespace {

void reset_line_fields(ScanState& s) {
  // A line end ends a name as a blank does: the name stays for a "(" at
  // the start of the next line.
  s.carried_line = 0;
  bool kept = false;
  if (s.name_length != 0 && !s.digit_start) {
    s.after_blank = 1;
    end_word(s);
    kept = s.name_length != 0;
    // Over blank and comment lines too: the name's own line.
    if (kept) s.carried_line = s.name_start_line;
  }
  s.digit_start = 0;
  if (!s.spliced) {
    s.line_comment = false;
    s.in_string = 0;
    s.in_char = 0;
  }
  s.question_marks = 0;
  if (!kept) {
    s.after_blank = 0;
    empty_name(s);
  }
}

// The compiler reads a NUL byte in a source as a blank (with a warning).
void blank_nul_bytes(std::string& line) {
  char* p = line.data();
  size_t left = line.size();
  while (left != 0) {
    void* nul = std::memchr(p, 0, left);
    if (nul == nullptr) break;
    char* at = static_cast<char*>(nul);
    *at = ' ';
    left -= static_cast<size_t>(at + 1 - p);
    p = at + 1;
  }
}

// The fast gear, inside a block comment at the start of a line: the lines
// that lie wholly inside the comment change nothing but the line fields,
// the counts and a directive's flags, so they are taken as such, one
// search for the line end or "*/" each, without a copy or the character
// loop (the line where the comment ends goes the usual way). True when
// that took the chunk's last line.
bool skip_comment_lines(SourceReader& reader, ScanState& s, int32_t& total_lines,
                        int32_t& line_count) {
  const unsigned char* chunk = reader.chunk;
  const int32_t length = reader.chunk_length;
  int32_t pos = reader.position;
  for (;;) {
    int32_t stop = comment_line_stop(chunk, pos, length);
    if (stop == length || chunk[stop] == '*') break;
    reset_line_fields(s);
    s.spliced = stop > pos && chunk[stop - 1] == '\\';
    ++total_lines;
    ++s.line_number;
    ++line_count;
    if (s.directive_continues) {
      s.directive_continues = false;
    } else {
      s.directive = NO_DIRECTIVE;
    }
    if (s.directive != NO_DIRECTIVE) {
      // As a directive's line inside a comment ends (scan_chunk).
      empty_name(s);
      s.directive_continues = true;
    }
    pos = stop;
    if (chunk[pos] == '\r' && pos + 1 < length && chunk[pos + 1] == '\n') ++pos;
    ++pos;
    if (pos >= length) {
      reader.position = pos;
      return true;
    }
  }
  reader.position = pos;
  return false;
}

}  // namespace

namespace {

// The line to look at when the braces of a file do not balance.
int32_t brace_hint_line(const ScanState& s) {
  return s.first_negative_line != 0 ? s.first_negative_line : s.last_top_open_line;
}

}  // namespace

void scan_chunk(SourceReader& reader, ScanState& s, TreeLists& lists, int16_t file_index,
                int32_t& total_lines, int32_t& line_count) {
  bool more;
  do {
    if (s.comment_depth != 0 && s.gear == ScanGear::RUNS && s.references == nullptr &&
        skip_comment_lines(reader, s, total_lines, line_count))
      return;
    int16_t included = -1;  // the file this line includes (/HEADERS)
    s.line_start = reader.position;
    if (s.gear == ScanGear::RUNS) {
      more = next_line_in_place(reader, s.line, s.line_length);
    } else {
      more = read_source_line(reader, s.line_copy);
      blank_nul_bytes(s.line_copy);
      s.line = s.line_copy.data();
      s.line_length = static_cast<int32_t>(s.line_copy.size());
    }
    reset_line_fields(s);
    bool spliced_before = s.spliced;
    s.spliced = s.line_length > 0 && s.line[s.line_length - 1] == '\\';
    ++total_lines;
    ++s.line_number;
    ++line_count;
    if (s.directive_continues) {
      s.directive_continues = false;  // the directive goes on
    } else {
      s.directive = NO_DIRECTIVE;
      // A directive starts a source line outside a block comment.
      if (s.comment_depth == 0 && !spliced_before) {
        const char* p = s.line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '#') {
          follow_conditional(s, s.line, lists, file_index);
          s.directive = start_directive(s, p, lists, file_index);
          if (s.includes != nullptr && s.directive == OTHER_DIRECTIVE)
            included = included_file(*s.includes, file_index, p);
          if (s.aliases != nullptr && s.directive == DEFINE_DIRECTIVE)
            note_object_macro(*s.aliases, p, file_index, s.line_number);
          else if (s.aliases != nullptr)
            note_macro_undef(*s.aliases, p, file_index, s.line_number);
        }
      }
    }
    int32_t depth = s.brace_depth;
    TreeEntry* before = lists.physical_tail;
    // The look for references reads the line as it came, comments and
    // literals whole: the rules below blank only some of their bytes.
    ReferenceComment comment = REFERENCE_CODE;
    if (s.references != nullptr) {
      try {
        s.references->raw_line.assign(s.line, static_cast<size_t>(s.line_length));
      } catch (const std::bad_alloc&) {
        out_of_memory();
      }
      comment = s.comment_depth != 0 ? REFERENCE_BLOCK_COMMENT
                : s.line_comment     ? REFERENCE_LINE_COMMENT
                                     : REFERENCE_CODE;
    }
    if (s.directive == NO_DIRECTIVE) {
      scan_line(s, reader, lists, file_index);
    } else {
      // A directive's text is no statement: what it holds leaves the
      // statement and the parentheses around it as they were.
      uint8_t statement = s.statement;
      int32_t parens = s.parens;
      uint8_t file_scope = s.file_scope;
      scan_line(s, reader, lists, file_index);
      s.statement = statement;
      s.parens = parens;
      s.file_scope = file_scope;
      empty_name(s);
      // A directive goes on past a backslash at its line's end, and past
      // the line end inside a comment it opened.
      s.directive_continues = s.spliced || s.comment_depth != 0;
    }
    if (s.references != nullptr)
      note_references(*s.references, s.references->raw_line.c_str(), comment, depth, s.line_number,
                      true, before, lists);
    if (included >= 0) {
      follow_include(*s.includes, s, included, lists, file_index);
      if (!s.stop.ok()) return;
    }
  } while (more);
}

namespace {

// One reading of a whole file into `state` (fresh but for its reading).
void scan_file_once(const char* file_name, ScanState& state, TreeLists& lists, int16_t file_index,
                    int32_t& total_lines, int32_t& line_count) {
  if (state.references != nullptr) begin_reference_file(*state.references, file_index);
  SourceReader reader;
  line_count = 0;
  bool more_chunks = false;
  state.stop = load_source_chunk(reader, file_name, more_chunks);
  if (!state.stop.ok()) return;
  // The trees hold the file as it was when opened: those are its facts.
  if (file_index >= 0 && static_cast<size_t>(file_index) < lists.source_facts.size())
    lists.source_facts[static_cast<size_t>(file_index)] = reader.facts;
  for (;;) {
    scan_chunk(reader, state, lists, file_index, total_lines, line_count);
    if (!more_chunks || !state.stop.ok()) break;
    state.stop = load_source_chunk(reader, file_name, more_chunks);
    if (!state.stop.ok()) break;
  }
  release_source(reader);
  // The group stack goes before any stop: exit() runs no destructors.
  std::vector<ConditionalGroup>().swap(state.conditionals);
  std::vector<TreeEntry*>().swap(state.sharers);
  state.defined_here = NameMap<bool>();
  std::unordered_set<std::string>().swap(state.hidden_by_macro);
}

// The entries after `mark` (all, when it is null) leave the Physical Tree
// and the CoreTally; their records stay in the pool until it goes.
void drop_entries_after(TreeLists& lists, TreeEntry* mark) {
  TreeEntry* e = mark != nullptr ? mark->next : lists.physical_head;
  // A worker's entries go back to its own count, and what they took of the
  // budget stays its own to use again.
  SharedTaking* taking = lists.shared;
  int64_t& counter = taking != nullptr ? taking->counted : core().physical_tree_bytes;
  for (; e != nullptr; e = e->next) {
    int32_t bytes = counted_entry_bytes(std::strlen(e->name));
    counter -= bytes;
    if (taking != nullptr) taking->unused += bytes;
  }
  if (mark != nullptr) {
    mark->next = nullptr;
    lists.physical_tail = mark;
  } else {
    lists.physical_head = lists.physical_tail = nullptr;
  }
}

// The definitions among the entries after `mark` (all, when it is null).
int32_t definitions_after(const TreeLists& lists, const TreeEntry* mark) {
  int32_t count = 0;
  for (const TreeEntry* e = mark != nullptr ? mark->next : lists.physical_head; e != nullptr;
       e = e->next)
    if (e->kind == DEFN) ++count;
  return count;
}

bool balanced(const ScanState& s) { return s.brace_depth == 0 && s.first_negative_line == 0; }

}  // namespace

FileScan scan_source_file(const char* file_name, TreeLists& lists, int16_t file_index,
                          int32_t& total_lines, int32_t& line_count, ReferenceStore* references,
                          std::FILE* report, IncludeScan* includes, bool go_on,
                          MacroAliases* aliases) {
  TreeEntry* mark = lists.physical_tail;
  ReferenceMark reference_mark;
  if (references != nullptr) reference_mark = mark_references(*references);
  const int32_t lines_before = total_lines;
  const size_t aliases_before = aliases != nullptr ? aliases->list.size() : 0;
  ScanState state;
  state.references = references;
  state.includes = includes;
  state.aliases = aliases;
  scan_file_once(file_name, state, lists, file_index, total_lines, line_count);
  if (!state.stop.ok()) return {state.stop, 0};
  if (balanced(state)) return {};
  // The braces do not balance read the first way: the file is read again
  // each other way, and of the readings that balance the one that finds
  // the most definitions is kept; when none does, the first.
  const int32_t depth = state.brace_depth;
  const int32_t hint = brace_hint_line(state);
  auto read_again = [&](BranchReading reading) {
    drop_entries_after(lists, mark);
    if (references != nullptr) return_to_mark(*references, reference_mark);
    if (aliases != nullptr)
      aliases->list.erase(aliases->list.begin() + static_cast<std::ptrdiff_t>(aliases_before),
                          aliases->list.end());
    total_lines = lines_before;
    state = ScanState{};
    state.reading = reading;
    state.references = references;
    state.includes = includes;
    state.aliases = aliases;
    scan_file_once(file_name, state, lists, file_index, total_lines, line_count);
    return state.stop.ok();
  };
  BranchReading best = FIRST_BRANCH;
  int32_t best_definitions = -1;
  BranchReading last = FIRST_BRANCH;
  for (BranchReading reading : {WIDEST_BRANCH, EVERY_BRANCH, OTHER_BRANCH}) {
    if (!read_again(reading)) return {state.stop, 0};
    last = reading;
    if (!balanced(state)) continue;
    // A head appended again is no definition of its own.
    int32_t definitions = definitions_after(lists, mark) - state.continuations;
    if (definitions > best_definitions) {
      best = reading;
      best_definitions = definitions;
    }
  }
  if (best != last && !read_again(best)) return {state.stop, 0};
  if (best != FIRST_BRANCH) return {};
  if (depth == 0) return {};  // as balanced as it ever was read
  if (go_on) return {{}, hint};
  if (report != nullptr) {
    std::fputs(
        "\n\n    Unmatched braces which may be due to preprocessor "
        "directives.\n",
        report);
    std::fprintf(report, "    Check %s near line %ld.\n", text::shown_name(file_name).c_str(),
                 static_cast<long>(hint));
    std::fputs("    VELMOR aborted.\n\n", report);
    std::fflush(report);
  }
  Status written;
  written.kind = Status::WRITTEN;
  return {written, 0};
}

}  // namespace analyser
