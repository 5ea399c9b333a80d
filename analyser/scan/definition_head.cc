// What follows a parameter list at file level, read in the raw chunk as C
// reads it: a small reader that skips white space, comments, literals,
// directive lines and nested parentheses, and tells a definition's body
// from a declaration's end and from a declarator the name only wraps.
#include <cstdint>
#include <cstring>

#include "scan/scanner_rules.h"

namespace analyser {

using scanning::is_digit;
using scanning::is_name_char;

namespace {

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
        // A head that ends its branch ("#ifdef __STDC__" "int f(int a)"
        // "#else" "int f(a) int a;" "#endif" "{"): in a build that takes
        // it, what follows is what follows the group.
        if (alternative_branch_at(at)) skip_to_group_end();
        skip_line();
      } else {
        return;
      }
    }
  }
  // Skips the rest of a line, and the lines a backslash at its end joins
  // to it.
  void skip_line() {
    while (at < end && chunk[at] != '\n') {
      if (chunk[at] == '\\' && peek(1) == '\n') ++at;
      ++at;
    }
  }
  // The directive's word after the "#" at `hash`, blanks aside.
  bool directive_is(int32_t hash, const char* word) const {
    int32_t i = hash + 1;
    while (i < end && (chunk[i] == ' ' || chunk[i] == '\t')) ++i;
    size_t length = std::strlen(word);
    if (i + static_cast<int32_t>(length) > end || std::memcmp(chunk + i, word, length) != 0)
      return false;
    int32_t after = i + static_cast<int32_t>(length);
    return after >= end || !is_name_char(chunk[after]);
  }
  bool alternative_branch_at(int32_t hash) const {
    return directive_is(hash, "else") || directive_is(hash, "elif") ||
           directive_is(hash, "elifdef") || directive_is(hash, "elifndef");
  }
  // From the "#" of an #else or #elif at `at`: to the "#" of its group's
  // #endif, nested groups followed, when it lies within the look-ahead;
  // else nowhere.
  void skip_to_group_end() {
    int nested = 0;
    for (int32_t i = at; i < end && i < limit; ++i) {
      if (chunk[i] != '\n') continue;
      int32_t j = i + 1;
      while (j < end && (chunk[j] == ' ' || chunk[j] == '\t')) ++j;
      if (j >= end || chunk[j] != '#') continue;
      if (directive_is(j, "if") || directive_is(j, "ifdef") || directive_is(j, "ifndef")) {
        ++nested;
      } else if (directive_is(j, "endif")) {
        if (nested-- == 0) {
          at = j;
          return;
        }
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

namespace scanning {

bool group_just_closed(const unsigned char* chunk, int32_t at) {
  for (int32_t i = at - 1, looked = 0; i >= 0 && looked < 256; --i, ++looked) {
    unsigned char c = chunk[i];
    if (c == ')') return true;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return false;
}

}  // namespace scanning

HeadFollows head_follows(const unsigned char* chunk, int32_t start, int32_t length) {
  // Long enough for any parameter list and K&R declarations; a head that
  // goes on further is taken as a declaration.
  constexpr int32_t LOOK_AHEAD = 4096;
  HeadReader r{chunk, start, length, start + LOOK_AHEAD};
  // What the chunk does not hold is taken as a body.
  auto ended = [&r](HeadFollows otherwise) { return r.at_end() ? HeadFollows::BODY : otherwise; };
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
        ++r.at;
        r.skip_blanks();
        // "int (*a)();": a K&R parameter's declarator, not a macro call.
        bool declarator = r.peek() == '*';
        if (first_declaration && !attribute && !declarator) return HeadFollows::WRAPPER;
        r.skip_group(1);
        if (declarator) stars = true;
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

}  // namespace analyser
