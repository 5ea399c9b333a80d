// The scanner's character loop: each line is examined in the line buffer,
// character by character, deciding everything from the current
// character, its class and the flags of ScanState; the rules partly
// overwrite the buffer with blanks. Names are collected here, type words
// and qualifiers carry a statement's declaration prefix on, and a "(",
// ":" or goto's ";" hands over to the statement rules.
#include <array>
#include <cstdint>
#include <cstring>

#include "scan/byte_runs.h"
#include "scan/char_classes.h"
#include "scan/name_tables.h"
#include "scan/scanner_rules.h"

namespace analyser::scanning {

namespace {

// Words that may come before a local prototype's name besides the type
// words: storage classes and qualifiers.
bool is_qualifier(const char* name, int length) {
  switch (length) {
    case 5:
      return std::memcmp(name, "const", 5) == 0;
    case 6:
      return std::memcmp(name, "static", 6) == 0;
    case 8:
      return std::memcmp(name, "register", 8) == 0 || std::memcmp(name, "volatile", 8) == 0;
    default:
      return false;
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
  if (s.name_length == 0) {
    // A new name: where it began, and whether a "." or "->" led to it.
    s.name_start_line = s.line_number;
    s.member_name = s.member_pending;
    s.member_pending = false;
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

// An "e", "E", "o" or "O" outside joins the name; "case" and "goto" are
// words only where the name ends (`next` is no name character): "gotostat"
// and "case_insensitive" are names.
void take_eo_char(ScanState& s, char c, char next) {
  take_identifier_char(s, c);
  if (s.name_length == 4 && !is_name_char(static_cast<unsigned char>(next))) {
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
}

// The fast gear's name: the letters from `col` to `end` (no name character
// there) outside, as the byte-at-a-time rules would take them one by one.
// A name that starts here (no number before it, no digit first), or one
// under way, takes the whole run in one copy while it stays within
// MAX_NAME; anything else goes one letter at a time. The line holds 16
// readable bytes past any run (LINE_SLACK).
void take_name_run(ScanState& s, const char* line, int32_t col, int32_t end) {
  const int32_t n = end - col;
  const int32_t kept = s.after_blank ? 0 : s.name_length;
  if (!s.digit_start && !is_digit(line[col]) && s.name_length < MAX_NAME && kept + n <= MAX_NAME &&
      (kept == 0 || !is_digit(s.name[0]))) {
    if (s.after_blank) {
      // As take_identifier_char: a name after a blank starts anew.
      s.after_blank = 0;
      if (s.statement == PREFIX_NAMED) s.statement = PREFIX_NONE;
    }
    if (kept == 0) {
      s.name_start_line = s.line_number;
      s.member_name = s.member_pending;
      s.member_pending = false;
    }
    char* to = s.name + kept;
    if (n <= 16 && kept + 16 <= MAX_NAME)
      std::memcpy(to, line + col, 16);  // one fixed step; the terminator follows
    else
      std::memcpy(to, line + col, static_cast<size_t>(n));
    s.name_length = static_cast<int16_t>(kept + n);
    s.name[s.name_length] = '\0';
    char last = line[end - 1];
    // The last letter, if an "e" or "o", may end "case" or "goto".
    if (s.name_length == 4 && class_of(last) == C_EO) {
      s.name_length = 3;
      s.name[3] = '\0';
      take_eo_char(s, last, line[end]);
    }
    return;
  }
  for (; col < end; ++col) {
    char c = line[col];
    if (class_of(c) == C_EO)
      take_eo_char(s, c, line[col + 1]);
    else
      take_identifier_char(s, c);
  }
}

}  // namespace

// A name ended by a blank or another character: type words (and the
// qualifiers) carry a statement's declaration prefix on; a name ended by a
// blank may still be the prototype's name.
void end_word(ScanState& s) {
  if (s.name_length == 0) return;
  if (s.brace_depth == 0) note_file_scope_word(s);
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

void scan_line(ScanState& s, const SourceReader& reader, TreeLists& lists, int16_t file_index) {
  char* line = s.line;
  const int32_t length = s.line_length;
  for (int col = 0; line[col] != '\0'; ++col) {
    // A comment is a blank to C: what it holds changes nothing, up to the
    // end of a block comment, or of the line for "//".
    if (s.comment_depth != 0) {
      if (s.gear == ScanGear::RUNS) {
        int32_t end = blank_comment_body(line, col, length);
        if (end < 0) break;
        s.comment_depth = 0;
        col = end - 1;
        continue;
      }
      while (line[col] != '\0' && !(line[col] == '*' && line[col + 1] == '/')) blank(s, col++);
      if (line[col] == '\0') break;
      blank(s, col);
      blank(s, ++col);
      s.comment_depth = 0;
      continue;
    }
    if (s.line_comment) {
      if (s.gear == ScanGear::RUNS) {
        std::memset(line + col, ' ', static_cast<size_t>(length - col));
        break;
      }
      while (line[col] != '\0') blank(s, col++);
      break;
    }
    char c = line[col];
    uint8_t k = class_of(c);
    bool in = inside(s);
    // Runs that the rules below would take one character at a time with
    // nothing else changing: taken here in a tight loop, and the character
    // that ends the run goes on to the rules.
    if (in) {
      if (plain_inside(k) && s.gear == ScanGear::RUNS) {
        col = take_literal_run(line, col);
        c = line[col];
        k = class_of(c);
        if (c == '\0') break;
      } else if (plain_inside(k)) {
        do {
          if (!kept_inside(k)) blank(s, col);
          c = line[++col];
          k = class_of(c);
        } while (c != '\0' && plain_inside(k));
        if (c == '\0') break;
      }
    } else if ((k == C_IDENT || k == C_EO || k == C_BLANK) && s.gear == ScanGear::RUNS) {
      // Names and blanks leave comments and literals as they are: a run of
      // them is taken here, and the character after it goes to the rules.
      do {
        if (k == C_BLANK) {
          s.after_blank = 1;
          end_token(s);
          while (class_of(line[++col]) == C_BLANK) {
          }
        } else {
          int32_t end = name_run_end(line, col);
          take_name_run(s, line, col, end);
          col = end;
        }
        c = line[col];
        k = class_of(c);
      } while (k == C_IDENT || k == C_EO || k == C_BLANK);
      if (c == '\0') break;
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
    if (in && k == C_BACKSLASH && (s.in_string || s.in_char) && !in_comment(s)) {
      // An escape: the next character is text of the literal.
      char next = line[col + 1];
      if (next != '\0') {
        if (next == '"') blank(s, col);
        blank(s, col + 1);
        ++col;
      }
      continue;
    }
    // A "." or "->" makes the next name a member's; anything else between
    // them undoes it.
    if (!in && k != C_EO) s.member_pending = false;
    switch (k) {
      case C_RESET:
        reset(s);
        if (!in) {
          s.statement = PREFIX_NONE;
          if (c == '>' && col > 0 && line[col - 1] == '-') s.member_pending = true;
          if (c == '=' && s.brace_depth == 0) s.file_scope |= FILE_SCOPE_INITIALISER;
        }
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
        if (!in && (line[col + 1] == '*' || line[col + 1] == '/')) {
          // A comment ends a name as a blank does.
          s.after_blank = 1;
          end_token(s);
          if (line[col + 1] == '*')
            s.comment_depth = 1;
          else
            s.line_comment = true;
          blank(s, col);
          blank(s, col + 1);
          ++col;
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
        drop_token(s);
        s.statement = PREFIX_NONE;
        break;
      case C_EO:
        if (in) break;
        take_eo_char(s, c, line[col + 1]);
        break;
      case C_LBRACE:
      case C_RBRACE:
        clear_digit_goto_case(s);
        if (in) {
          blank(s, col);
        } else if (s.directive == NO_DIRECTIVE && k == C_LBRACE && s.brace_depth == 0 &&
                   opens_linkage_block(reader.chunk, s.line_start + col)) {
          ++s.linkage_blocks;
          statement_ends(s);
        } else if (s.directive == NO_DIRECTIVE && k == C_RBRACE && s.brace_depth == 0 &&
                   s.linkage_blocks > 0) {
          --s.linkage_blocks;
          statement_ends(s);
        } else {
          // A directive's braces (a macro's replacement text) are no
          // nesting of the code around it, nor the end of a block of linkage.
          if (s.directive != NO_DIRECTIVE) {
          } else if (k == C_LBRACE) {
            if (s.brace_depth == 0) {
              open_at_file_scope(s, lists, file_index);
              s.last_top_open_line = s.line_number;
            }
            ++s.brace_depth;
          } else if (--s.brace_depth == 0) {
            s.last_top_open_line = 0;  // that brace closed
            if (!s.sharers.empty() && s.region == REGION_FUNCTION) share_body(s, lists, file_index);
            s.region = REGION_NONE;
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
            // The group's last name, for a definition head that follows;
            // or the name a function returning a function pointer defines.
            if (s.inner_length != 0) {
              std::memcpy(s.group_name, s.inner_name, static_cast<size_t>(s.inner_length) + 1);
              s.group_length = s.inner_length;
              s.group_line = s.inner_line;
            } else {
              std::memcpy(s.group_name, s.name, static_cast<size_t>(s.name_length) + 1);
              s.group_length = s.digit_start ? 0 : s.name_length;
              s.group_line = s.line_number;
            }
          }
          drop_token(s);
          s.statement = PREFIX_NONE;
        }
        break;
      case C_SEMI:
        s.case_seen = 0;
        if (in) {
          if (!s.goto_seen) {
            drop_token(s);
          } else {
            blank(s, col);
          }
        } else {
          if (s.goto_seen) {
            label_or_goto(s, col, lists, file_index);
          } else {
            drop_token(s);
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
          if (c == '.') s.member_pending = true;
        }
        break;
    }
  }
}

}  // namespace analyser::scanning
