// The scanner's statement rules: what a "(" outside comments and literals
// makes of the name before it (a definition, a call, a local prototype),
// what a ":" or a goto's ";" makes of one (a label, a goto's target), the
// start of a directive (a function-like macro's #define), and the
// appending of entries to the Physical Tree.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core_tally.h"
#include "fatal.h"
#include "scan/name_tables.h"
#include "scan/scanner_rules.h"

namespace analyser {

namespace scanning {

void label_or_goto(ScanState& s, int column, TreeLists& lists, int16_t file_index) {
  // Labels and gotos are a function body's alone.
  if (s.name_length == 0 || s.digit_start || s.case_seen || s.question_marks != 0 ||
      s.directive != NO_DIRECTIVE || s.region != REGION_FUNCTION) {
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

namespace {

// True when the name that ends just before `column` (blanks aside) has a
// "*" before it: "(*name(" inside a group.
bool starred_name(const ScanState& s, int column) {
  int i = column - 1;
  while (i >= 0 && (s.line[i] == ' ' || s.line[i] == '\t')) --i;
  i -= s.name_length;
  while (i >= 0 && (s.line[i] == ' ' || s.line[i] == '\t')) --i;
  return i >= 0 && s.line[i] == '*';
}

bool hidden_by_macro(const ScanState& s, const char* name, int16_t length) {
  return ((s.hidden_lengths >> (length % 64)) & 1) != 0 && !s.hidden_by_macro.empty() &&
         s.hidden_by_macro.count(name) != 0;
}

}  // namespace

void name_and_paren(ScanState& s, int column, const SourceReader& reader, TreeLists& lists,
                    int16_t file_index) {
  int16_t parens_before = s.parens++;
  if (parens_before == 0) s.inner_length = 0;
  if (s.name_length == 0 || s.digit_start) {
    s.digit_start = 0;
    if (s.name_length == 0 && s.brace_depth == 0 && parens_before == 0 && s.group_length != 0 &&
        s.directive == NO_DIRECTIVE && group_just_closed(reader.chunk, s.line_start + column) &&
        head_follows(reader.chunk, s.line_start + column + 1, reader.chunk_length) ==
            HeadFollows::BODY)
      record_definition(s, s.group_name, static_cast<size_t>(s.group_length), s.group_line, lists,
                        file_index);
    s.group_length = 0;
    s.statement = PREFIX_NONE;
    return;
  }
  if (s.directive == NO_DIRECTIVE &&
      !is_reserved_name(s.name, static_cast<size_t>(s.name_length))) {
    int16_t kind = PROTO;
    if (s.brace_depth != 0) {
      // Inside a body: a call, unless the statement so far is type words,
      // an optional "*" and this name (a local prototype). Inside other
      // braces nothing is.
      if (s.statement != PREFIX_TYPES && s.statement != PREFIX_NAMED && s.region == REGION_FUNCTION)
        kind = CALL;
    } else if (parens_before == 0 && head_follows(reader.chunk, s.line_start + column + 1,
                                                  reader.chunk_length) == HeadFollows::BODY) {
      kind = DEFN;
    } else if (parens_before == 1 && s.inner_length == 0 && s.carried_line == 0 &&
               starred_name(s, column)) {
      // "void (*sym(int a))(void)": the name a function returning a
      // function pointer may define, once its group closes.
      std::memcpy(s.inner_name, s.name, static_cast<size_t>(s.name_length) + 1);
      s.inner_length = s.name_length;
      s.inner_line = s.line_number;
    }
    int32_t line = name_line(s, column);
    if (kind == DEFN) {
      record_definition(s, s.name, static_cast<size_t>(s.name_length), line, lists, file_index);
    } else if (kind == CALL) {
      TreeEntry* e = append_recorded(s.name, static_cast<size_t>(s.name_length), line, CALL, lists,
                                     file_index);
      if (s.member_name)
        e->target = CALLS_MEMBER;
      else if (hidden_by_macro(s, e->name, s.name_length))
        e->target = CALLS_MACRO;
    }
  }
  s.statement = PREFIX_NONE;
  drop_token(s);
}

void note_file_scope_word(ScanState& s) {
  auto is = [&s](const char* word, int16_t length) {
    return s.name_length == length && std::memcmp(s.name, word, static_cast<size_t>(length)) == 0;
  };
  if (is("struct", 6) || is("union", 5) || is("enum", 4)) s.file_scope |= FILE_SCOPE_AGGREGATE;
}

void open_at_file_scope(ScanState& s, TreeLists& lists, int16_t file_index) {
  bool body = s.body_next;
  s.body_next = false;
  s.region = body ? REGION_FUNCTION : REGION_OTHER;
  if (!body) s.sharers.clear();  // the heads waiting for a body got none
  if (body || (s.file_scope & (FILE_SCOPE_AGGREGATE | FILE_SCOPE_INITIALISER)) != 0 ||
      s.parens != 0)
    return;
  // A head the rules could not read: the name before the brace, if it is
  // one of a function, is what it defines.
  if (s.name_length != 0 && !s.digit_start &&
      !is_reserved_name(s.name, static_cast<size_t>(s.name_length))) {
    record_definition(s, s.name, static_cast<size_t>(s.name_length), s.name_start_line, lists,
                      file_index);
    s.body_next = false;
    s.region = REGION_FUNCTION;
  }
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
uint8_t start_directive(ScanState& s, const char* hash, TreeLists& lists, int16_t file_index) {
  const char* p = hash + 1;
  while (*p == ' ' || *p == '\t') ++p;
  bool define = std::strncmp(p, "define", 6) == 0 &&
                !is_name_char(static_cast<unsigned char>(p[6]));
  bool undefine = std::strncmp(p, "undef", 5) == 0 &&
                  !is_name_char(static_cast<unsigned char>(p[5]));
  if (!define && !undefine) return OTHER_DIRECTIVE;
  p += define ? 6 : 5;
  while (*p == ' ' || *p == '\t') ++p;
  const char* name = p;
  while (is_name_char(static_cast<unsigned char>(*p))) ++p;
  size_t length = static_cast<size_t>(p - name);
  if (length == 0 || length > static_cast<size_t>(MAX_NAME) || is_digit(*name))
    return define ? DEFINE_DIRECTIVE : OTHER_DIRECTIVE;
  std::string_view word(name, length);
  try {
    if (undefine) {
      // The function of the name is called again after its macro goes.
      if (!s.hidden_by_macro.empty()) s.hidden_by_macro.erase(std::string(word));
      return OTHER_DIRECTIVE;
    }
    if (*p == '(') {
      char copy[MAX_NAME + 1];
      std::memcpy(copy, name, length);
      copy[length] = '\0';
      record_entry(copy, s.line_number, MACRO, lists, file_index);
      // A macro defined after a function of its name: its uses from here
      // on are the macro's.
      if (name_map_find(s.defined_here, word) != nullptr) {
        s.hidden_by_macro.emplace(word);
        s.hidden_lengths |= uint64_t{1} << (length % 64);
      }
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  return DEFINE_DIRECTIVE;
}

TreeEntry* append_recorded(const char* name, size_t length, int32_t line, int16_t kind,
                           TreeLists& lists, int16_t file_index) {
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
  return e;
}

void record_definition(ScanState& s, const char* name, size_t length, int32_t line,
                       TreeLists& lists, int16_t file_index) {
  TreeEntry* e = append_recorded(name, length, line, DEFN, lists, file_index);
  s.body_next = true;
  s.owner = s.last_definition = e;
  s.sharers.clear();  // a new head: the shared body, if any, is behind
  try {
    name_map_add(s.defined_here, std::string_view(e->name, length), true);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

}  // namespace scanning

void record_entry(const char* name, int32_t line, int16_t kind, TreeLists& lists,
                  int16_t file_index) {
  if (is_reserved_name(name)) return;
  if (kind == PROTO) return;
  scanning::append_recorded(name, std::strlen(name), line, kind, lists, file_index);
}

}  // namespace analyser
