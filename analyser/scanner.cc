// The scanner keeps a handful of flags per file and per line and decides
// everything from the current character, its class and those flags. Each
// line is examined in the line buffer, which the rules partly overwrite with
// blanks; what follows a parameter list at file level is read in the raw
// chunk instead, by a small reader that skips comments, literals and line
// ends as C does. Directive lines are recognised where they start.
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

inline bool is_name_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_';
}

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

// A ";", "{" or "}" outside: a new statement starts, no group is open.
inline void statement_ends(ScanState& s) {
  s.statement = PREFIX_START;
  s.parens = 0;
}

// Words that may come before a local prototype's name besides the type
// words: storage classes and qualifiers.
bool is_qualifier(const char* name, int length) {
  switch (length) {
    case 5: return std::memcmp(name, "const", 5) == 0;
    case 6: return std::memcmp(name, "static", 6) == 0;
    case 8: return std::memcmp(name, "register", 8) == 0 || std::memcmp(name, "volatile", 8) == 0;
    default: return false;
  }
}

// Names, steps 1 and 2: an identifier character joins the name.
void take_identifier_char(ScanState& s, char c) {
  if (s.name_length == MAX_NAME) {
    // Longer than any name kept: the token is no name, as a number is not.
    empty_name(s);
    s.digit_start = 1;
    return;
  }
  if (s.after_blank) {
    s.after_blank = 0;
    s.digit_start = 0;
    empty_name(s);
    // A second name after the one that followed the type words: no
    // prototype's head.
    if (s.statement == PREFIX_NAMED) s.statement = PREFIX_NONE;
  }
  s.name[s.name_length++] = c;
  s.name[s.name_length] = '\0';
  if (is_digit(s.name[0])) {
    empty_name(s);
    s.digit_start = 1;
  }
}

// A name ended by a blank or another character: type words (and the
// qualifiers) carry a statement's declaration prefix on; a name ended by a
// blank may still be the prototype's name.
void end_word(ScanState& s) {
  if (s.name_length == 0) return;
  if (is_type_word(s.name, s.name_length) ||
      (s.statement >= PREFIX_START && is_qualifier(s.name, s.name_length))) {
    if (s.statement == PREFIX_START || s.statement == PREFIX_TYPES)
      s.statement = PREFIX_TYPES;
    else
      s.statement = PREFIX_NONE;
    s.after_blank = 0;
    empty_name(s);  // a type word is never a name
  } else if ((s.statement == PREFIX_TYPES || s.statement == PREFIX_NAMED) && s.after_blank) {
    s.statement = PREFIX_NAMED;
  } else {
    s.statement = PREFIX_NONE;
  }
}

// Names, step 3: any other character ends the token.
void end_token(ScanState& s) {
  end_word(s);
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
      s.question_marks != 0 || s.directive != NO_DIRECTIVE) {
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

// True when the last character before `at` in the raw chunk, line ends and
// blanks aside, is ")".
bool group_just_closed(const unsigned char* chunk, int32_t at) {
  for (int32_t i = at - 1, looked = 0; i >= 0 && looked < 256; --i, ++looked) {
    unsigned char c = chunk[i];
    if (c == ')') return true;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return false;
}

int32_t name_line(const ScanState& s, int column);

// Appends an entry whose name is known not to be reserved.
void append_recorded(const char* name, size_t length, int32_t line, int16_t kind,
                     TreeLists& lists, int16_t file_index);

// A "(" outside comments and literals: a name before it is a definition,
// a call or a prototype; a definition's name may also be the last name of
// the group just closed ("int (name) (void) {").
void name_and_paren(ScanState& s, int column, const SourceReader& reader,
                    TreeLists& lists, int16_t file_index) {
  int16_t parens_before = s.parens++;
  if (s.name_length == 0 || s.digit_start) {
    s.digit_start = 0;
    if (s.name_length == 0 && s.brace_depth == 0 && parens_before == 0 &&
        s.group_length != 0 && s.directive == NO_DIRECTIVE &&
        group_just_closed(reader.chunk, s.line_start + column) &&
        head_follows(reader.chunk, s.line_start + column + 1, reader.chunk_length) ==
            HeadFollows::BODY)
      append_recorded(s.group_name, static_cast<size_t>(s.group_length), s.group_line, DEFN,
                      lists, file_index);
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
    } else if (parens_before == 0 &&
               head_follows(reader.chunk, s.line_start + column + 1, reader.chunk_length) ==
                   HeadFollows::BODY) {
      kind = DEFN;
    }
    if (kind != PROTO)
      append_recorded(s.name, static_cast<size_t>(s.name_length), name_line(s, column), kind,
                      lists, file_index);
  }
  s.statement = PREFIX_NONE;
  empty_name(s);
  s.after_blank = 0;
  s.digit_start = 0;
}

// Characters that do nothing inside a comment or literal but be blanked
// (letters, digits, blanks, characters of no rule) or stay (e E o O, #).
inline bool plain_inside(uint8_t k) {
  return k == C_IDENT || k == C_BLANK || k == C_OTHER || k == C_EO || k == C_HASH;
}

void scan_line(ScanState& s, const SourceReader& reader, TreeLists& lists,
               int16_t file_index) {
  char* line = s.line;
  for (int col = 0; line[col] != '\0'; ++col) {
    char c = line[col];
    uint8_t k = class_of(c);
    bool in = inside(s);
    // Runs that the rules below would take one character at a time with
    // nothing else changing: taken here in a tight loop, and the character
    // that ends the run goes on to the rules.
    if (in) {
      if (plain_inside(k)) {
        do {
          if (k != C_EO && k != C_HASH) blank(s, col);
          c = line[++col];
          k = class_of(c);
        } while (c != '\0' && plain_inside(k));
        if (c == '\0') break;
      }
    } else if (k == C_IDENT) {
      do {
        take_identifier_char(s, c);
        c = line[++col];
        k = class_of(c);
      } while (k == C_IDENT);
      if (c == '\0') break;
    } else if (k == C_BLANK) {
      // After the first blank of a run the others change nothing.
      s.after_blank = 1;
      end_token(s);
      while (class_of(line[col + 1]) == C_BLANK) ++col;
      continue;
    }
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
        if (!in) s.statement = PREFIX_NONE;
        break;
      case C_QUESTION:
        ++s.question_marks;
        reset(s);
        if (!in) s.statement = PREFIX_NONE;
        break;
      case C_SQUOTE:
        if (in_comment(s) || s.in_string) {
          reset(s);
        } else {
          s.in_char = s.in_char ? 0 : 1;
          reset(s);
          s.statement = PREFIX_NONE;
        }
        break;
      case C_DQUOTE:
        clear_digit_goto_case(s);
        blank(s, col);
        if (!in_comment(s) && !s.in_char) {
          s.in_string = s.in_string ? 0 : 1;
          s.statement = PREFIX_NONE;
        }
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
          if (!in) s.statement = PREFIX_NONE;
        }
        break;
      case C_STAR:
        clear_digit_goto_case(s);
        if (s.comment_depth != 0 && line[col + 1] == '/') {
          blank(s, col);
          ++col;
          s.comment_depth = 0;
        } else {
          if (!in) {
            // "char*f(void);": the type word before the "*" counts.
            end_word(s);
            if (s.statement != PREFIX_TYPES) s.statement = PREFIX_NONE;
          }
          empty_name(s);
          if (in_comment(s)) blank(s, col);
        }
        break;
      case C_HASH:
        if (in) break;
        empty_name(s);
        s.after_blank = 0;
        s.digit_start = 0;
        s.statement = PREFIX_NONE;
        break;
      case C_EO:
        if (in) break;
        take_identifier_char(s, c);
        // "case" and "goto" are words only where the name ends: "gotostat"
        // and "case_insensitive" are names.
        if (s.name_length == 4 && !is_name_char(static_cast<unsigned char>(line[col + 1]))) {
          if ((c == 'e' || c == 'E') && equals_ignoring_case(s.name, "case")) {
            s.case_seen = 1;
            empty_name(s);
          } else if ((c == 'o' || c == 'O') && equals_ignoring_case(s.name, "goto")) {
            s.goto_seen = 1;
            empty_name(s);
          }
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
          statement_ends(s);
          s.group_length = 0;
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
          if (s.parens > 0 && --s.parens == 0 && s.brace_depth == 0 &&
              s.directive == NO_DIRECTIVE) {
            // The group's last name, for a definition head that follows.
            std::memcpy(s.group_name, s.name, static_cast<size_t>(s.name_length) + 1);
            s.group_length = s.digit_start ? 0 : s.name_length;
            s.group_line = s.line_number;
          }
          empty_name(s);
          s.after_blank = 0;
          s.digit_start = 0;
          s.statement = PREFIX_NONE;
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
        } else {
          if (s.goto_seen) {
            label_or_goto(s, col, lists, file_index);
          } else {
            empty_name(s);
            s.after_blank = 0;
            s.digit_start = 0;
          }
          statement_ends(s);
        }
        break;
      case C_COLON:
        if (in) {
          blank(s, col);
        } else {
          label_or_goto(s, col, lists, file_index);
          s.statement = PREFIX_NONE;
        }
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
          s.statement = PREFIX_NONE;
        }
        break;
    }
  }
}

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

// The line of the name before a "(" at `column`: the line before when the
// name was carried over and nothing but blanks stands before the "(".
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

// Compiler keywords that take a parenthesised group and belong to a
// declaration: "__attribute__((noreturn))" after a parameter list.
bool is_attribute_word(const unsigned char* name, int32_t length) {
  auto is = [&](const char* word) {
    return std::strlen(word) == static_cast<size_t>(length) &&
           std::memcmp(name, word, static_cast<size_t>(length)) == 0;
  };
  return is("__attribute__") || is("__attribute") || is("__declspec") || is("__asm__") ||
         is("__asm") || is("asm") || is("noexcept") || is("throw");
}

}  // namespace

void record_entry(const char* name, int32_t line, int16_t kind,
                  TreeLists& lists, int16_t file_index) {
  if (is_reserved_name(name)) return;
  if (kind == PROTO) return;
  append_recorded(name, std::strlen(name), line, kind, lists, file_index);
}

namespace {

void append_recorded(const char* name, size_t length, int32_t line, int16_t kind,
                     TreeLists& lists, int16_t file_index) {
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

// The raw-text reader of head_follows: white space, comments and
// directive lines are skipped; every step counts against a budget.
struct HeadReader {
  const unsigned char* chunk;
  int32_t at;
  int32_t end;    // the chunk's end
  int32_t limit;  // the look-ahead's end
  bool at_end() const { return at >= end; }
  bool over() const { return at >= limit; }
  unsigned char peek(int32_t ahead = 0) const {
    return at + ahead < end ? chunk[at + ahead] : '\0';
  }
  // Skips a literal whose opening quote is at `at`; it ends at its closing
  // quote or at the line end.
  void skip_literal() {
    unsigned char quote = chunk[at++];
    while (at < end && chunk[at] != quote && chunk[at] != '\n') {
      if (chunk[at] == '\\') ++at;
      ++at;
    }
    ++at;
  }
  void skip_blanks() {
    while (at < end && at < limit) {
      unsigned char c = chunk[at];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++at;
      } else if (c == '/' && peek(1) == '*') {
        at += 2;
        while (at < end && !(chunk[at] == '*' && peek(1) == '/')) ++at;
        at += 2;
      } else if (c == '/' && peek(1) == '/') {
        while (at < end && chunk[at] != '\n') ++at;
      } else if (c == '#') {  // a directive line between head and body
        while (at < end && chunk[at] != '\n') {
          if (chunk[at] == '\\' && peek(1) == '\n') ++at;
          ++at;
        }
      } else {
        return;
      }
    }
  }
  // Skips to just after the ")" that closes a group `depth` deep.
  void skip_group(int depth) {
    while (at < end && at < limit && depth > 0) {
      unsigned char c = chunk[at];
      if (c == '"' || c == '\'') {
        skip_literal();
        continue;
      }
      if (c == '/' && (peek(1) == '*' || peek(1) == '/')) {
        skip_blanks();
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')') --depth;
      ++at;
    }
  }
};

}  // namespace

HeadFollows head_follows(const unsigned char* chunk, int32_t start, int32_t length) {
  // Long enough for any parameter list and K&R declarations; a head that
  // goes on further is taken as a declaration.
  constexpr int32_t LOOK_AHEAD = 4096;
  HeadReader r{chunk, start, length, start + LOOK_AHEAD};
  // What the chunk does not hold is taken as a body.
  auto ended = [&r](HeadFollows otherwise) {
    return r.at_end() ? HeadFollows::BODY : otherwise;
  };
  r.skip_group(1);
  r.skip_blanks();
  if (r.at_end() || r.over()) return ended(HeadFollows::DECLARATION);
  unsigned char c = r.peek();
  if (c == '{') return HeadFollows::BODY;
  if (c == '(') return HeadFollows::WRAPPER;
  if (c == ';' || c == ',' || c == '=' || c == ')' || c == '[' || c == '}')
    return HeadFollows::DECLARATION;
  if (!is_name_char(c) && c != '*') return HeadFollows::BODY;
  // Words after the parameter list: K&R parameter declarations ("int a;
  // char *b;") before the body, or a declaration's attributes and macros
  // ("__attribute__((noreturn));", "LUA_NORETURN;"), or, where the first
  // of them is followed by "(", a declarator: the name was then a macro of
  // the return type ("STACK_OF(X) *f(void)").
  bool first_declaration = true;
  int words = 0;
  bool stars = false;
  for (;;) {
    r.skip_blanks();
    if (r.at_end() || r.over()) return ended(HeadFollows::DECLARATION);
    c = r.peek();
    if (c == '{') return HeadFollows::BODY;
    if (c == ';') {
      if (first_declaration && words < 2 && !stars) return HeadFollows::DECLARATION;
      first_declaration = false;
      words = 0;
      stars = false;
      ++r.at;
    } else if (is_name_char(c)) {
      int32_t word = r.at;
      while (!r.at_end() && is_name_char(r.peek())) ++r.at;
      int32_t word_length = r.at - word;
      bool attribute = is_attribute_word(chunk + word, word_length);
      r.skip_blanks();
      if (r.peek() == '(') {
        if (first_declaration && !attribute) return HeadFollows::WRAPPER;
        ++r.at;
        r.skip_group(1);
      }
      if (!attribute && !is_digit(static_cast<char>(chunk[word]))) ++words;
    } else if (c == '*') {
      stars = true;
      ++r.at;
    } else if (c == '(') {
      ++r.at;
      r.skip_group(1);
    } else if (c == ',' || c == '[' || c == ']') {
      ++r.at;
    } else {
      return HeadFollows::DECLARATION;
    }
  }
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
    fatal_exit(1);
  }
}

}  // namespace analyser
