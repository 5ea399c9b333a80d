// The scanner's loop over a file: chunks from the source reader, lines
// from each chunk, the fields reset with every line, directive lines
// recognised where they start (conditional groups followed for the brace
// depth), each line handed to the character loop and, with /REFS, to the
// look for references; at the end of the file the braces must balance.
#include "scan/scanner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "scan/included_files.h"
#include "scan/scanner_rules.h"
#include "shown_names.h"

namespace analyser {

using namespace scanning;

namespace {

void reset_line_fields(ScanState& s, bool new_line) {
  // A line end ends a name as a blank does: the name stays for a "(" at
  // the start of the next line.
  // A piece of the same line goes on with the name it was collecting.
  bool kept = !new_line;
  if (new_line) {
    s.carried_line = 0;
    if (s.name_length != 0 && !s.digit_start) {
      s.after_blank = 1;
      end_word(s);
      kept = s.name_length != 0;
      if (kept) s.carried_line = s.line_number;
    }
    s.digit_start = 0;
    s.line_comment = false;
  }
  s.in_string = 0;
  s.in_char = 0;
  s.question_marks = 0;
  if (!kept) {
    s.after_blank = 0;
    empty_name(s);
  }
  s.column = 0;
}

}  // namespace

void follow_conditional(ScanState& s, const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '#') return;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  const char* word = p;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
         *p == '_')
    ++p;
  std::string_view w(word, static_cast<size_t>(p - word));
  if (w == "if" || w == "ifdef" || w == "ifndef") {
    try {
      s.conditionals.push_back({s.brace_depth, 0, false, s.last_top_open_line, 0});
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  } else if (w == "elif" || w == "elifdef" || w == "elifndef" || w == "else") {
    if (s.conditionals.empty()) return;
    ConditionalGroup& g = s.conditionals.back();
    if (!g.has_alternative) {
      g.first_branch_depth = s.brace_depth;
      g.first_branch_open_line = s.last_top_open_line;
      g.has_alternative = true;
    }
    s.brace_depth = g.depth_at_if;
    s.last_top_open_line = g.open_line_at_if;
  } else if (w == "endif") {
    if (s.conditionals.empty()) return;
    const ConditionalGroup& g = s.conditionals.back();
    if (g.has_alternative) {
      s.brace_depth = g.first_branch_depth;
      s.last_top_open_line = g.first_branch_open_line;
    }
    s.conditionals.pop_back();
  }
}

int32_t brace_hint_line(const ScanState& s) {
  return s.first_negative_line != 0 ? s.first_negative_line : s.last_top_open_line;
}

void scan_chunk(SourceReader& reader, ScanState& s, TreeLists& lists, int16_t file_index,
                int32_t& total_lines, int32_t& line_count, bool& new_line) {
  bool more;
  do {
    int16_t included = -1;  // the file this line includes (/HEADERS)
    s.line_start = reader.position;
    more = read_source_line(reader, s.line);
    reset_line_fields(s, new_line);
    if (new_line) {
      ++total_lines;
      ++s.line_number;
      ++line_count;
      if (s.directive_continues) {
        s.directive_continues = false;  // the directive goes on
      } else {
        s.directive = NO_DIRECTIVE;
        // A directive starts a source line outside a block comment.
        if (s.comment_depth == 0) {
          const char* p = s.line;
          while (*p == ' ' || *p == '\t') ++p;
          if (*p == '#') {
            follow_conditional(s, s.line);
            s.directive = start_directive(p, s.line_number, lists, file_index);
            if (s.includes != nullptr && s.directive == OTHER_DIRECTIVE)
              included = included_file(*s.includes, file_index, p);
          }
        }
      }
    }
    bool starts_line = new_line;
    new_line = !reader.line_continues;
    int32_t depth = s.brace_depth;
    TreeEntry* before = lists.physical_tail;
    // The look for references reads the line as it came, comments and
    // literals whole: the rules below blank only some of their bytes.
    ReferenceComment comment = REFERENCE_CODE;
    if (s.references != nullptr) {
      std::memcpy(s.references->raw_line, s.line, std::strlen(s.line) + 1);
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
      int16_t parens = s.parens;
      scan_line(s, reader, lists, file_index);
      s.statement = statement;
      s.parens = parens;
      empty_name(s);
      if (new_line) {
        size_t length = std::strlen(s.line);
        s.directive_continues = length != 0 && s.line[length - 1] == '\\';
      }
    }
    if (s.references != nullptr)
      note_references(*s.references, s.references->raw_line, comment, depth, s.line_number,
                      starts_line, before, lists);
    if (included >= 0) follow_include(*s.includes, s, included, lists, file_index);
  } while (more);
}

void scan_source_file(const char* file_name, TreeLists& lists, int16_t file_index,
                      int32_t& total_lines, int32_t& line_count, ReferenceStore* references,
                      std::FILE* report, IncludeScan* includes) {
  ScanState state;
  state.references = references;
  state.includes = includes;
  if (references != nullptr) begin_reference_file(*references, file_index);
  SourceReader reader;
  line_count = 0;
  bool new_line = true;
  bool more_chunks = load_source_chunk(reader, file_name);
  for (;;) {
    scan_chunk(reader, state, lists, file_index, total_lines, line_count, new_line);
    if (!more_chunks) break;
    more_chunks = load_source_chunk(reader, file_name);
  }
  release_source(reader);
  // The group stack goes before any stop: exit() runs no destructors.
  std::vector<ConditionalGroup>().swap(state.conditionals);
  if (state.brace_depth != 0) {
    if (report != nullptr) {
      std::fputs(
          "\n\n    Unmatched braces which may be due to preprocessor "
          "directives.\n",
          report);
      std::fprintf(report, "    Check %s near line %ld.\n", text::shown_name(file_name).c_str(),
                   static_cast<long>(brace_hint_line(state)));
      std::fputs("    VELMOR aborted.\n\n", report);
      std::fflush(report);
    }
    fatal_exit(1);
  }
}

}  // namespace analyser
