// The scanner's statement rules: what a "(" outside comments and literals
// makes of the name before it (a definition, a call, a local prototype),
// what a ":" or a goto's ";" makes of one (a label, a goto's target), the
// start of a directive (a function-like macro's #define), and the
// appending of entries to the Physical Tree.
#include <cstring>

#include "core_tally.h"
#include "fatal.h"
#include "scan/name_tables.h"
#include "scan/scanner_rules.h"

namespace analyser {

namespace scanning {

void label_or_goto(ScanState& s, int column, TreeLists& lists, int16_t file_index) {
  if (s.name_length == 0 || s.digit_start || s.case_seen || s.question_marks != 0 ||
      s.directive != NO_DIRECTIVE) {
    empty_name(s);
    s.case_seen = 0;
    s.digit_start = 0;
    s.goto_seen = 0;
    return;
  }
  int j = column + 1;
  while (s.line[j] != '\0' && is_white(s.line[j])) ++j;
  if (is_digit(s.line[j])) {  // a bit-field width: the name stays
    s.case_seen = 0;
    s.digit_start = 0;
    s.goto_seen = 0;
    return;
  }
  record_entry(s.name, s.line_number, s.goto_seen ? GOTO : LABEL, lists, file_index);
  reset(s);
}

void name_and_paren(ScanState& s, int column, const SourceReader& reader, TreeLists& lists,
                    int16_t file_index) {
  int16_t parens_before = s.parens++;
  if (s.name_length == 0 || s.digit_start) {
    s.digit_start = 0;
    if (s.name_length == 0 && s.brace_depth == 0 && parens_before == 0 && s.group_length != 0 &&
        s.directive == NO_DIRECTIVE && group_just_closed(reader.chunk, s.line_start + column) &&
        head_follows(reader.chunk, s.line_start + column + 1, reader.chunk_length) ==
            HeadFollows::BODY)
      append_recorded(s.group_name, static_cast<size_t>(s.group_length), s.group_line, DEFN, lists,
                      file_index);
    s.group_length = 0;
    s.statement = PREFIX_NONE;
    return;
  }
  if (s.directive == NO_DIRECTIVE && !is_reserved_name(s.name)) {
    int16_t kind = PROTO;
    if (s.brace_depth != 0) {
      // Inside a body: a call, unless the statement so far is type words,
      // an optional "*" and this name (a local prototype).
      if (s.statement != PREFIX_TYPES && s.statement != PREFIX_NAMED) kind = CALL;
    } else if (parens_before == 0 && head_follows(reader.chunk, s.line_start + column + 1,
                                                  reader.chunk_length) == HeadFollows::BODY) {
      kind = DEFN;
    }
    if (kind != PROTO)
      append_recorded(s.name, static_cast<size_t>(s.name_length), name_line(s, column), kind, lists,
                      file_index);
  }
  s.statement = PREFIX_NONE;
  drop_token(s);
}

int32_t name_line(const ScanState& s, int column) {
  if (s.carried_line == 0) return s.line_number;
  for (int i = 0; i < column; ++i)
    if (s.line[i] != ' ' && s.line[i] != '\t') return s.line_number;
  return s.carried_line;
}

// At a directive's line ("#" first, `hash` pointing at it): its kind; a
// #define of a function-like macro (its name followed at once by "(")
// records the macro. Nothing else on a directive's lines is recorded.
uint8_t start_directive(const char* hash, int32_t line_number, TreeLists& lists,
                        int16_t file_index) {
  const char* p = hash + 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strncmp(p, "define", 6) != 0 || is_name_char(static_cast<unsigned char>(p[6])))
    return OTHER_DIRECTIVE;
  p += 6;
  while (*p == ' ' || *p == '\t') ++p;
  const char* name = p;
  while (is_name_char(static_cast<unsigned char>(*p))) ++p;
  size_t length = static_cast<size_t>(p - name);
  if (*p == '(' && length != 0 && length <= static_cast<size_t>(MAX_NAME) && !is_digit(*name)) {
    char copy[MAX_NAME + 1];
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    record_entry(copy, line_number, MACRO, lists, file_index);
  }
  return DEFINE_DIRECTIVE;
}

void append_recorded(const char* name, size_t length, int32_t line, int16_t kind, TreeLists& lists,
                     int16_t file_index) {
  TreeEntry* e = counted_physical_entry(lists, counted_entry_bytes(length));
  e->name = pool_copy_name(lists.names, name, length);
  if (e->name == nullptr) out_of_memory();
  e->level = (kind == CALL || kind == GOTO || kind == LABEL) ? 1 : 0;
  e->kind = kind;
  e->line = line;
  e->tally = 0;
  e->file_index = file_index;
  e->prev = nullptr;
  append_entry(lists, e);
}

}  // namespace scanning

void record_entry(const char* name, int32_t line, int16_t kind, TreeLists& lists,
                  int16_t file_index) {
  if (is_reserved_name(name)) return;
  if (kind == PROTO) return;
  scanning::append_recorded(name, std::strlen(name), line, kind, lists, file_index);
}

}  // namespace analyser
