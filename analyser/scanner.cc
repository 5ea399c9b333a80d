// The scanner keeps a handful of flags per file and per line and decides
// everything from the current character, its class and those flags. Each
// line is examined in the line buffer, which the rules partly overwrite with
// blanks (so that the whole-line tests below see comments and literals as
// spaces to the left of the current column); the look-ahead for prototypes
// reads the raw chunk instead.
#include "scanner.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <new>

#include "core_tally.h"
#include "fatal.h"
#include "name_tables.h"
#include "text_search.h"

namespace analyser {

namespace {

enum CharClass : uint8_t {
  C_OTHER,      // no rule of its own: a name ends here
  C_IDENT,      // letter, digit or underscore
  C_EO,         // e E o O: identifier characters that end "case"/"goto"
  C_RESET,      // ! % & + , - < = > ^ | ~
  C_QUESTION,
  C_SQUOTE,
  C_DQUOTE,
  C_SLASH,
  C_STAR,
  C_HASH,
  C_LBRACE,
  C_RBRACE,
  C_LPAREN,
  C_RPAREN,
  C_SEMI,
  C_COLON,
  C_BLANK,      // space, tab
  C_BACKSLASH,
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = C_IDENT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = C_IDENT;
  for (int c = '0'; c <= '9'; ++c) t[c] = C_IDENT;
  t['_'] = C_IDENT;
  t['e'] = t['E'] = t['o'] = t['O'] = C_EO;
  for (char c : {'!', '%', '&', '+', ',', '-', '<', '=', '>', '^', '|', '~'})
    t[static_cast<uint8_t>(c)] = C_RESET;
  t['?'] = C_QUESTION;
  t['\''] = C_SQUOTE;
  t['"'] = C_DQUOTE;
  t['/'] = C_SLASH;
  t['*'] = C_STAR;
  t['#'] = C_HASH;
  t['{'] = C_LBRACE;
  t['}'] = C_RBRACE;
  t['('] = C_LPAREN;
  t[')'] = C_RPAREN;
  t[';'] = C_SEMI;
  t[':'] = C_COLON;
  t[' '] = t['\t'] = C_BLANK;
  t['\\'] = C_BACKSLASH;
  return t;
}

constexpr std::array<uint8_t, 256> CLASS = make_classes();

inline uint8_t class_of(char c) { return CLASS[static_cast<uint8_t>(c)]; }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

inline void empty_name(ScanState& s) {
  s.name_length = 0;
  s.name[0] = '\0';
}

inline void reset(ScanState& s) {
  empty_name(s);
  s.digit_start = 0;
  s.after_blank = 0;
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

inline bool in_comment(const ScanState& s) {
  return s.comment_depth != 0 || s.line_comment;
}

inline void blank(ScanState& s, int column) { s.line[column] = ' '; }

// Names, steps 1 and 2: an identifier character joins the name.
void take_identifier_char(ScanState& s, char c) {
  if (s.name_length == MAX_NAME) {
    empty_name(s);
    return;
  }
  if (s.after_blank) {
    s.after_blank = 0;
    s.digit_start = 0;
    empty_name(s);
  }
  s.name[s.name_length++] = c;
  s.name[s.name_length] = '\0';
  if (is_digit(s.name[0])) {
    empty_name(s);
    s.digit_start = 1;
  }
}

// Names, step 3: any other character ends the token.
void end_token(ScanState& s) {
  if (s.name_length == MAX_NAME) {
    empty_name(s);
    return;
  }
  if (s.name_length != 0 && is_type_word(s.name, s.name_length)) {
    s.declaration_seen = 1;
    s.after_blank = 0;
  }
  if (!s.after_blank) {
    empty_name(s);
    s.digit_start = 0;
  }
}

bool equals_ignoring_case(const char* name, const char* word) {
  for (; *word; ++name, ++word) {
    char c = *name;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return *name == '\0';
}

// ":" outside, or ";" after "goto": a label or the target of a goto.
void label_or_goto(ScanState& s, int column, TreeLists& lists,
                   int16_t file_index) {
  if (s.name_length == 0 || s.digit_start || s.case_seen ||
      s.question_marks != 0) {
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
  record_entry(s.name, s.line_number, s.goto_seen ? GOTO : LABEL, lists,
               file_index);
  empty_name(s);
  s.after_blank = 0;
  s.case_seen = 0;
  s.digit_start = 0;
  s.goto_seen = 0;
}

// A "(" outside comments and literals: a name before it is a definition,
// macro, call or prototype.
void name_and_paren(ScanState& s, int column, const SourceReader& reader,
                    TreeLists& lists, int16_t file_index) {
  if (s.name_length == 0 || s.digit_start) {
    s.digit_start = 0;
    return;
  }
  ++s.paren_depth;
  int16_t kind;
  if (one_line_definition(s.line, column)) {
    kind = DEFN;
  } else if (s.brace_depth != 0 || text_contains(s.line, ";")) {
    kind = s.declaration_seen ? PROTO : CALL;
  } else if (!s.declaration_seen) {
    kind = DEFN;
  } else {
    kind = prototype_follows(reader.chunk, s.line_start + column + 1,
                             reader.chunk_length, s.paren_depth)
               ? PROTO
               : DEFN;
  }
  if (kind == DEFN && s.define_line) kind = MACRO;
  record_entry(s.name, s.line_number, kind, lists, file_index);
  s.declaration_seen = 0;
  empty_name(s);
  s.after_blank = 0;
  s.digit_start = 0;
}

void scan_line(ScanState& s, const SourceReader& reader, TreeLists& lists,
               int16_t file_index) {
  char* line = s.line;
  for (int col = 0; line[col] != '\0'; ++col) {
    char c = line[col];
    uint8_t k = class_of(c);
    bool in = inside(s);
    if (in && k == C_BACKSLASH && (s.in_string || s.in_char) &&
        !in_comment(s)) {
      // An escape: the next character is text of the literal.
      char next = line[col + 1];
      if (next != '\0') {
        if (next == '"') blank(s, col);
        blank(s, col + 1);
        ++col;
      }
      continue;
    }
    switch (k) {
      case C_RESET:
        reset(s);
        break;
      case C_QUESTION:
        ++s.question_marks;
        reset(s);
        break;
      case C_SQUOTE:
        if (in_comment(s) || s.in_string) {
          reset(s);
        } else {
          s.in_char = s.in_char ? 0 : 1;
          reset(s);
        }
        break;
      case C_DQUOTE:
        clear_digit_goto_case(s);
        blank(s, col);
        if (!in_comment(s) && !s.in_char) s.in_string = s.in_string ? 0 : 1;
        break;
      case C_SLASH:
        clear_digit_goto_case(s);
        if (!in && line[col + 1] == '*') {
          blank(s, col);
          blank(s, col + 1);
          ++col;
          s.comment_depth = 1;
        } else if (!in && line[col + 1] == '/') {
          blank(s, col);
          blank(s, col + 1);
          ++col;
          s.line_comment = true;
        } else {
          empty_name(s);
        }
        break;
      case C_STAR:
        clear_digit_goto_case(s);
        if (s.comment_depth != 0 && line[col + 1] == '/') {
          blank(s, col);
          ++col;
          s.comment_depth = 0;
        } else {
          empty_name(s);
          if (in_comment(s)) blank(s, col);
        }
        break;
      case C_HASH:
        if (in) break;
        if (s.name_length == MAX_NAME) {
          empty_name(s);
        } else {
          s.name[s.name_length++] = '#';
          s.name[s.name_length] = '\0';
        }
        if (text_contains(line, "#define")) {
          s.define_line = true;
          empty_name(s);
        }
        s.after_blank = 0;
        s.digit_start = 0;
        break;
      case C_EO:
        if (in) break;
        take_identifier_char(s, c);
        if ((c == 'e' || c == 'E') && equals_ignoring_case(s.name, "case")) {
          s.case_seen = 1;
          empty_name(s);
        } else if ((c == 'o' || c == 'O') &&
                   equals_ignoring_case(s.name, "goto")) {
          s.goto_seen = 1;
          empty_name(s);
        }
        s.after_blank = 0;
        s.digit_start = 0;
        break;
      case C_LBRACE:
      case C_RBRACE:
        clear_digit_goto_case(s);
        if (in) {
          blank(s, col);
        } else {
          if (k == C_LBRACE) {
            if (s.brace_depth == 0) s.last_top_open_line = s.line_number;
            ++s.brace_depth;
          } else if (--s.brace_depth == 0) {
            s.last_top_open_line = 0;  // that brace closed
          } else if (s.brace_depth < 0 && s.first_negative_line == 0) {
            s.first_negative_line = s.line_number;
          }
          if (s.after_blank) {
            s.after_blank = 0;
            empty_name(s);
          }
        }
        break;
      case C_LPAREN:
        if (in) {
          s.goto_seen = 0;
          s.case_seen = 0;
          blank(s, col);
        } else {
          name_and_paren(s, col, reader, lists, file_index);
        }
        break;
      case C_RPAREN:
        s.goto_seen = 0;
        s.case_seen = 0;
        if (in) {
          blank(s, col);
        } else {
          empty_name(s);
          --s.paren_depth;
          s.after_blank = 0;
          s.digit_start = 0;
        }
        break;
      case C_SEMI:
        s.case_seen = 0;
        if (in) {
          if (!s.goto_seen) {
            empty_name(s);
            s.after_blank = 0;
            s.digit_start = 0;
          } else {
            blank(s, col);
          }
        } else if (s.goto_seen) {
          label_or_goto(s, col, lists, file_index);
        } else {
          empty_name(s);
          s.after_blank = 0;
          s.digit_start = 0;
        }
        break;
      case C_COLON:
        if (in)
          blank(s, col);
        else
          label_or_goto(s, col, lists, file_index);
        break;
      case C_BLANK:
        if (in) {
          blank(s, col);
        } else {
          s.after_blank = 1;
          end_token(s);
        }
        break;
      case C_IDENT:
        if (in)
          blank(s, col);
        else
          take_identifier_char(s, c);
        break;
      default:  // C_OTHER, C_BACKSLASH
        if (in) {
          if (k != C_BACKSLASH) blank(s, col);
        } else {
          end_token(s);
        }
        break;
    }
  }
}

void reset_line_fields(ScanState& s, bool new_line) {
  s.paren_depth = 0;
  s.in_string = 0;
  s.in_char = 0;
  s.question_marks = 0;
  s.define_line = false;
  s.declaration_seen = 0;
  s.after_blank = 0;
  s.digit_start = 0;
  if (new_line) s.line_comment = false;
  empty_name(s);
  s.column = 0;
}

}  // namespace

void record_entry(const char* name, int32_t line, int16_t kind,
                  TreeLists& lists, int16_t file_index) {
  if (is_reserved_name(name)) return;
  if (kind == PROTO) return;
  size_t length = std::strlen(name);
  int64_t& counter = core().physical_tree_bytes;
  TreeEntry* e = counted_entry(lists.physical_pool, counter, counted_entry_bytes(length));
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

bool one_line_definition(const char* line, int column) {
  // Most calls have no "{" to their right: no need to look further.
  if (std::strchr(line + column + 1, '{') == nullptr) return false;
  int semicolon = -1, brace = -1;
  int dq[2] = {-1, -1}, sq[2] = {-1, -1};
  int dq_count = 0, sq_count = 0;
  for (int i = 0; line[i] != '\0'; ++i) {
    char c = line[i];
    if (c == ';' && semicolon < 0) semicolon = i;
    if (c == '{' && brace < 0) brace = i;
    if (i >= 1 && line[i - 1] != '\\') {
      if (c == '"' && dq_count < 2) dq[dq_count++] = i;
      if (c == '\'' && sq_count < 2) sq[sq_count++] = i;
    }
  }
  if (semicolon < 0 || brace < 0) return false;
  if (brace > semicolon || brace <= column) return false;
  auto between = [](int pos, const int pair[2], int count) {
    return count == 2 && pos > pair[0] && pos < pair[1];
  };
  if (between(brace, dq, dq_count) || between(semicolon, dq, dq_count))
    return false;
  if (between(brace, sq, sq_count) || between(semicolon, sq, sq_count))
    return false;
  return true;
}

bool prototype_follows(const unsigned char* chunk, int32_t start,
                       int32_t length, int16_t depth) {
  int32_t index = start;
  int looked = 0;
  int depth32 = depth;
  while (index < length && looked < 512) {
    unsigned char c = chunk[index];
    if (c == ')') {
      --depth32;
    } else if (c == '(') {
      ++depth32;
    } else if (depth32 == 0) {
      if (c == ';') return true;
      if (c != ' ' && c != '\t' && c != '\n') return false;
    }
    ++index;
    ++looked;
  }
  return looked == 512;
}

void follow_conditional(ScanState& s, const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '#') return;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  const char* word = p;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
         (*p >= '0' && *p <= '9') || *p == '_')
    ++p;
  std::string_view w(word, static_cast<size_t>(p - word));
  if (w == "if" || w == "ifdef" || w == "ifndef") {
    try {
      s.conditionals.push_back(
          {s.brace_depth, 0, false, s.last_top_open_line, 0});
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

void scan_chunk(SourceReader& reader, ScanState& s, TreeLists& lists,
                int16_t file_index, int32_t& total_lines, int32_t& line_count,
                bool& new_line) {
  bool more;
  do {
    s.line_start = reader.position;
    more = read_source_line(reader, s.line);
    reset_line_fields(s, new_line);
    if (new_line) {
      ++total_lines;
      ++s.line_number;
      ++line_count;
    }
    // A directive starts a source line outside a block comment.
    if (new_line && s.comment_depth == 0) follow_conditional(s, s.line);
    bool starts_line = new_line;
    new_line = !reader.line_continues;
    if (s.references == nullptr) {
      scan_line(s, reader, lists, file_index);
      continue;
    }
    int32_t depth = s.brace_depth;
    TreeEntry* before = lists.physical_tail;
    scan_line(s, reader, lists, file_index);
    note_references(*s.references, s.line, depth, s.line_number, starts_line,
                    before, lists);
  } while (more);
}

void scan_source_file(const char* file_name, TreeLists& lists,
                      int16_t file_index, int32_t& total_lines,
                      int32_t& line_count, ReferenceStore* references,
                      std::FILE* report) {
  ScanState state;
  state.references = references;
  if (references != nullptr) begin_reference_file(*references, file_index);
  SourceReader reader;
  line_count = 0;
  bool new_line = true;
  bool more_chunks = load_source_chunk(reader, file_name);
  for (;;) {
    scan_chunk(reader, state, lists, file_index, total_lines, line_count,
               new_line);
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
      std::fprintf(report, "    Check %s near line %ld.\n", file_name,
                   static_cast<long>(brace_hint_line(state)));
      std::fputs("    VELMOR aborted.\n\n", report);
      std::fflush(report);
    }
    std::exit(1);
  }
}

}  // namespace analyser
