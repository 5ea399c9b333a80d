// The line counter: a table of its rules, the state carried into the next
// file, matches across reads and counters past 16 bits, and the srclines
// program's reports, missing files, extensions and stops.
#include "line_counter.h"

#include "text_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Checks the counter at two levels. The in-process tests pass texts to count_bytes and count_file
// and compare the counters, the state left behind and the outcome with written figures, with a
// slow one-position-at-a-time recount, or with one another. The SrclinesProgram tests start the
// built program in a fresh directory and check its exit status and what it printed. Gear and piece
// count are settings that outlast a test, so a test that changes them puts the defaults back at
// its end. The scanner state is an argument instead, and a test that reuses one makes the order of
// its texts part of what is checked.
extern char** environ;

namespace {

// directives, comments, comment lines, skipped lines, code lines, total
struct Figures {
  // Signed, unlike the counters, because code can fall below zero: a text that opens a skipped
  // region and ends inside it has a directive but no normal line, which gives -1.
  long long directives, comments, comment_lines, skipped, code, total;
  // Compares all six figures, so one EXPECT_EQ covers a whole row.
  bool operator==(const Figures&) const = default;
};

// Found by gtest through the argument's namespace; without it a failed comparison would print the
// bytes of the struct instead of its figures.
std::ostream& operator<<(std::ostream& os, const Figures& f) {
  return os << "{" << f.directives << ", " << f.comments << ", " << f.comment_lines << ", "
            << f.skipped << ", " << f.code << ", " << f.total << "}";
}

// Normal lines and column-0 comments enter only through the derived code and total. For "// c\n"
// the counters hold one normal line, one comment line and one head-line comment: code is 1 - 0 - 1
// = 0 and total is 0 + 1 + 0 + 0 = 1. Two wrong counters could cancel out here, which is why
// several tests compare normal_lines as well.
Figures figures_of(const srclines::Counters& c) {
  auto n = [](uint64_t v) { return static_cast<long long>(v); };
  return {n(c.directive_count), n(c.comment_count),      n(c.comment_lines),
          n(c.skipped_lines),   srclines::code_lines(c), srclines::file_total(c)};
}

// The counters start at zero for each text while `state` is read and moved on, so successive calls
// with one state act like successive files. The outcome is dropped: a test that cares about
// unmatched closes or the way the scan ended has to call count_bytes itself.
Figures count(const std::string& text, srclines::ScannerState& state) {
  srclines::Counters c;
  srclines::count_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), state, c);
  return figures_of(c);
}

// Starts in normal text at depth 0, so the result depends on the text alone.
Figures count(const std::string& text) {
  srclines::ScannerState state;
  return count(text, state);
}

struct Case {
  // Printed when the row fails, as the rows have no other name.
  const char* what;
  // A std::string and not a C string, so that a row can hold a NUL byte; that row gives its
  // length, 4, explicitly.
  std::string text;
  Figures expected;
};

TEST(LineCounter, RulesTable) {
  const Case cases[] = {
      {"code line", "int x;\n", {0, 0, 0, 0, 1, 1}},
      {"directive", "#include <stdio.h>\n", {1, 0, 0, 0, 0, 1}},
      {"indented directive", "  #include <a.h>\n\t# define X\n", {2, 0, 0, 0, 0, 2}},
      {"# in the middle is code", "a # b\n", {0, 0, 0, 0, 1, 1}},
      {"comment on a code line", "/* c */\n", {0, 1, 0, 0, 1, 1}},
      {"comment over two lines", "/* a\nb */\n", {0, 1, 1, 0, 1, 2}},
      {"line comment in column 0", "// c\n", {0, 1, 1, 0, 0, 1}},
      {"indented line comment", "   // c\n", {0, 1, 0, 0, 1, 1}},
      {"line comment after code", "x = 1; // c\n", {0, 1, 0, 0, 1, 1}},
      {"#if 0 region", "#if 0\nfoo\n#endif\nbar\n", {2, 0, 0, 2, 0, 4}},
      {"inner #else lowers the depth",
       "#if 0\n#ifdef A\n#else\n#endif\nx\n#endif\n",
       {3, 0, 0, 3, 0, 6}},
      {"#else ends the region", "#if 0\na\n#else\nb\n#endif\nc\n", {2, 0, 0, 2, 2, 6}},
      {"#if X and #if 1 are directives", "#if X\n#if 1\n#endif\n#endif\n", {4, 0, 0, 0, 0, 4}},
      {"#if 0 || X skips", "#if 0 || X\nq\n#endif\nz\n", {2, 0, 0, 2, 0, 4}},
      {"#if 01 skips", "#if 01\nq\n#endif\nz\n", {2, 0, 0, 2, 0, 4}},
      {"#if0 skips", "#if0\nq\n#endif\nz\n", {2, 0, 0, 2, 0, 4}},
      {"# if 0 skips", "  #  if  0\nq\n#endif\nz\n", {2, 0, 0, 2, 0, 4}},
      {"#if0 without a newline is only a directive", "x\n#if0", {1, 0, 0, 0, 0, 1}},
      {"#elif and comments in a skipped region count nothing",
       "#if 0\n#elif 1\n/* x */\n// y\n#endif\nz\n",
       {2, 0, 0, 4, 0, 6}},
      {"nested #if in a skipped region: every #endif counts",
       "#if 0\n#if 1\n#endif\nq\n#endif\na\nb\n",
       {3, 0, 0, 4, 0, 7}},
      {"string hides a comment", "s = \"/*\";\n", {0, 0, 0, 0, 1, 1}},
      {"string hides a newline", "s = \"a\nb\";\n", {0, 0, 0, 0, 1, 1}},
      {"string hides a directive", "s = \"\n#if 0\n\";\n", {0, 0, 0, 0, 1, 1}},
      {"unclosed string ends at the last escaped quote", "\"x\n\\\" y\n", {0, 0, 0, 0, 1, 1}},
      {"unclosed string without escape is a plain quote", "\"x\ny\n", {0, 0, 0, 0, 2, 2}},
      {"escaped backslash closes a string", "s = \"\\\\\"; /* c */\n", {0, 1, 0, 0, 1, 1}},
      {"character constant hides a quote", "c = '\"'; /* x */\n", {0, 1, 0, 0, 1, 1}},
      {"escape character constant", "c = '\\0'; s = \"/*\";\n", {0, 0, 0, 0, 1, 1}},
      {"a double quote in a comment is comment text",
       "/* \"symref=x:y\n*/\nx;\n/* \" */\n",
       {0, 2, 1, 0, 3, 4}},
      {"a single quote in a comment is comment text", "/* don't\n*/\n", {0, 1, 1, 0, 1, 2}},
      {"a quote in a skipped region still opens a string",
       "#if 0\n\"\n#endif\n\"\n#endif\nx\n",
       {2, 0, 0, 2, 0, 4}},
      {"escaped double quote constant", "a = '\\\"';\n/* c */\nb = \"x\";\n", {0, 1, 0, 0, 3, 3}},
      {"escaped quote, backslash and letter constants",
       "a = '\\''; b = '\\\\'; c = '\\n'; s = \"/*\";\n",
       {0, 0, 0, 0, 1, 1}},
      {"octal and hex escape constants",
       "a = '\\033'; b = '\\x41'; c = '\\7'; s = \"/*\";\n",
       {0, 0, 0, 0, 1, 1}},
      {"the short escapes still are constants",
       "a = '\\0'; b = '\\x'; c = '\\F'; d = '\"'; s = \"/*\";\n",
       {0, 0, 0, 0, 1, 1}},
      {"four octal digits are no constant", "a = '\\0123';\n/* c */\n", {0, 1, 0, 0, 2, 2}},
      {"a constant does not hold a line end", "a = '\n';\n", {0, 0, 0, 0, 2, 2}},
      {"CR LF is one newline", "int x;\r\n/* a\r\nb */\r\n// c\r\n", {0, 2, 2, 0, 2, 4}},
      {"bytes above 127 are blanks", "\xa0#define X\n\xff\n", {1, 0, 0, 0, 1, 2}},
      {"byte 26 ends the text",
       "a\n\x1a"
       "b\n",
       {0, 0, 0, 0, 1, 1}},
      {"NUL is an ordinary character", std::string("a\0b\n", 4), {0, 0, 0, 0, 1, 1}},
      {"last line without newline", "a\nb", {0, 0, 0, 0, 1, 1}},
      {"line comment at the end without newline", "a\n// c", {0, 0, 0, 0, 1, 1}},
      {"empty input", "", {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(count(c.text), c.expected) << c.what;
}

TEST(LineCounter, StateCarriesIntoTheNextFile) {
  srclines::ScannerState state;
  // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
  // split the macro's arguments at the commas inside them.
  EXPECT_EQ(count("/* x\n", state), (Figures{0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(state.state, srclines::IN_COMMENT);
  // The text opens in the comment left by the one before. Its first newline comes after the close
  // and so counts as code, and no comment is counted, since it was counted where it opened.
  EXPECT_EQ(count("y */\nz\n", state), (Figures{0, 0, 0, 0, 2, 2}));
  // No line outside the region: the code figure goes below zero.
  EXPECT_EQ(count("#if 0\nq\n", state), (Figures{1, 0, 0, 2, -1, 2}));
  // The depth has to be carried along with the mode: the next text's "#endif" lowers it from 1 to
  // 0, and that is what ends the region.
  EXPECT_EQ(state.skip_depth, 1);
  // The newline of "r" is still skipped; those of "#endif" and "s" are normal, and less the one
  // directive that leaves 1 line of code.
  EXPECT_EQ(count("r\n#endif\ns\n", state), (Figures{1, 0, 0, 1, 1, 3}));
}

TEST(LineCounter, MatchesAcrossReadsAndCountersPass16Bits) {
  // A string of 12000 bytes starting near the end of the first read.
  std::string text(8000, 'a');
  // The newline before the closing quote is part of the string and counts for nothing, so the two
  // lines are the one of a's and the one that the string ends on.
  text += "\n\"" + std::string(12000, 'b') + "\n\"\n";
  EXPECT_EQ(count(text), (Figures{0, 0, 0, 0, 2, 2}));
  // CR LF split between two reads is still one newline.
  for (size_t cut : {srclines::READ_BLOCK - 1, srclines::READ_BLOCK}) {
    // With READ_BLOCK - 1 the CR is the last byte of the first block and its LF the first of the
    // next; with READ_BLOCK both lie in the second block.
    std::string split(cut, 'x');
    // The comment is in column 0 only if the CR LF ended the line before it; that is what makes it
    // a comment line and leaves 1 line of code.
    EXPECT_EQ(count(split + "\r\n// c\r\n"), (Figures{0, 1, 1, 0, 1, 2}));
    // A CR with no LF after it ends no line, so the same slashes now stand in the middle of a
    // line: one comment, no comment line, and a single line in all.
    EXPECT_EQ(count(split + "\r// c\n"), (Figures{0, 1, 0, 0, 1, 1}));
  }
  std::string lines;
  // 65537 is one more than 16 bits can tell apart from zero: a 16-bit counter would come out as 1.
  for (int i = 0; i < 65537; ++i) lines += "x\n";
  EXPECT_EQ(count(lines), (Figures{0, 0, 0, 0, 65537, 65537}));
}

// A plain reading of the counting rules, one position at a time over the
// translated text, to check the counter against on generated texts.
struct Reference {
  // Lives on from one reference_count call to the next, as a ScannerState does between count_bytes
  // calls.
  srclines::ScannerState st;
  // Set back to zero at the start of each reference_count call, so it holds the figures of the
  // latest text.
  srclines::Counters n;
  // Only ever added to by reference_count; a caller that compares it text by text has to clear it
  // between texts.
  uint64_t closes = 0;
};

// Works in two passes: the raw bytes are first translated into `t`, then `p` walks over `t`, and
// each turn of the loop takes one match and moves `p` past it. Text inside a match is therefore
// never looked at again, which is how a string hides the newlines, comments and directives in it.
// Plainness matters more than speed here, since the counter's results are judged by this one.
void reference_count(const std::string& raw, Reference& r) {
  std::string t;
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == 26) break;
    // Drops the CR of a CR LF pair alone; a CR before anything else, or as the last byte, stays an
    // ordinary character.
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    // Bytes from 128 on become blanks before any rule sees them, so they can indent a directive:
    // "\xa0#define X" counts as one.
    t += c >= 128 ? ' ' : static_cast<char>(c);
  }
  r.n = {};
  // Past the end this yields NUL, which no rule looks for, so the lookahead below needs no bounds
  // checks and the loops over blanks and digits stop at the end of the text.
  auto at = [&](size_t q) { return q < t.size() ? t[q] : '\0'; };
  auto blank = [&](size_t q) { return at(q) == ' ' || at(q) == '\t'; };
  // Asked by the rules that match up to a line end; find answers npos for a `q` beyond the text,
  // so such a rule does not match there.
  auto has_newline = [&](size_t q) { return t.find('\n', q) != std::string::npos; };
  // compare throws for a `q` beyond t.size(). The calls stay within that: `p` is inside the text,
  // and `after` is used only once a '#' was found, so it is at most t.size(), where the comparison
  // simply fails.
  auto word = [&](size_t q, const char* w) { return t.compare(q, std::strlen(w), w) == 0; };
  // The sum of a uint16_t and an int is an int, so it is cast back to the field's own type; the
  // one helper thus serves both the 64-bit counters and the 16-bit depth.
  auto bump = [](auto& v, int d) { v = static_cast<std::remove_reference_t<decltype(v)>>(v + d); };
  size_t p = 0;
  while (p < t.size()) {
    // Judged by the character before `p`, not by the match that led there. The start of a text
    // counts as a line start even when the previous text ended without a newline.
    bool line_start = p == 0 || t[p - 1] == '\n';
    char c = t[p];
    srclines::ScanMode& mode = r.st.state;
    // Quotes are tried first, and in a skipped region as well as in normal text; inside a comment
    // they are plain characters.
    if (mode != srclines::IN_COMMENT && c == '"') {
      // The fallback for a string that never closes. In `"x`, newline, `\" y`, newline the only
      // later quote is the escaped one at offset 4, so the match is 5 characters long, the first
      // newline is swallowed and one line is counted.
      long last_escaped = -1;
      size_t j = p + 1, len = 0;
      while (j < t.size()) {
        if (t[j] == '\\') {
          if (j + 1 >= t.size()) break;
          if (t[j + 1] == '"') last_escaped = static_cast<long>(j + 1);
          // Steps over the backslash and whatever follows it, so an escaped quote does not close
          // the string and the second of two backslashes does not escape the quote after it.
          j += 2;
        } else if (t[j] == '"') {
          len = j - p + 1;
          break;
        } else {
          ++j;
        }
      }
      // A real closing quote wins over the escaped one, however many escaped quotes came before
      // it.
      if (len == 0 && last_escaped >= 0) len = static_cast<size_t>(last_escaped) - p + 1;
      // With neither kind of end the quote is passed alone, and the text after it is scanned as
      // usual, comments included.
      p += len > 0 ? len : 1;
      continue;
    }
    if (mode != srclines::IN_COMMENT && c == '\'') {
      size_t len = 0;
      char a = at(p + 1);
      // An unescaped constant is exactly three characters long. A newline is ruled out as its
      // content, so that line is still counted; a double quote is allowed, which keeps '"' from
      // opening a string.
      if (p + 1 < t.size() && a != '\\' && a != '\'' && a != '\n') {
        if (at(p + 2) == '\'') len = 3;
      } else if (a == '\\' && p + 2 < t.size() && at(p + 2) != '\n') {
        // The first position after the backslash and the character it escapes; for a letter escape
        // such as '\n' the closing quote must stand right here, for a length of 4.
        size_t j = p + 3;
        char b = at(p + 2);
        // `b` is the first octal digit and the loop takes up to two more. '\033' closes at p + 5
        // and is 6 characters long; in '\0123' a digit stands at p + 5, so it is no constant and
        // its opening quote is passed alone. After an x, on the other hand, hex digits are taken
        // without limit, and there may be none.
        if (b >= '0' && b <= '7') {
          while (j < p + 5 && at(j) >= '0' && at(j) <= '7') ++j;
        } else if (b == 'x') {
          while (std::isxdigit(static_cast<unsigned char>(at(j)))) ++j;
        }
        if (at(j) == '\'') len = j - p + 1;
      }
      p += len > 0 ? len : 1;
      continue;
    }
    // Looks past the blanks at `p` without moving it, so the indentation belongs to the
    // directive's match if a '#' follows, and is passed one character at a time if not.
    size_t hash = p;
    while (blank(hash)) ++hash;
    bool directive = line_start && at(hash) == '#';
    // Where the directive's word begins; blanks between '#' and the word are allowed, as in "# if
    // 0".
    size_t after = hash + 1;
    while (blank(after)) ++after;
    if (mode == srclines::NORMAL) {
      if (c == '\n') {
        // Directives and line comments stop short of their newline, so lines holding them pass
        // through here too; code_lines takes them off again.
        bump(r.n.normal_lines, 1);
        ++p;
      } else if (directive) {
        // Counted before it is known whether it opens a skipped region, so "#if 0" is a directive
        // either way.
        bump(r.n.directive_count, 1);
        // The first character after "if" that is not a blank. No blank is required, so "#if0"
        // works, and only this one character is compared, so "#if 01" and "#if 0 || X" skip as
        // well. For "#ifdef" it is the 'd', which rules it out.
        size_t z = after + 2;
        while (blank(z)) ++z;
        if (word(after, "if") && at(z) == '0' && has_newline(z + 1)) {
          bump(r.st.skip_depth, 1);
          mode = srclines::SKIPPING;
          // Stops on the newline and not after it: with the mode already changed, the line of the
          // "#if 0" itself is counted as skipped. The search is sure to succeed, as the condition
          // above asked for that newline.
          p = t.find('\n', z + 1);
        } else {
          // Passes only the '#', so the rest of the line is scanned as normal text and a comment
          // or string on a directive's line is still seen.
          p = hash + 1;
        }
      } else if (word(p, "/*")) {
        bump(r.n.comment_count, 1);
        mode = srclines::IN_COMMENT;
        p += 2;
      } else if (word(p, "//") && has_newline(p + 2)) {
        // Without a newline after it, "//" is no comment; it falls through to the last branch and
        // is passed as plain text. "a\n// c" thus counts no comment.
        bump(r.n.comment_count, 1);
        if (line_start) {
          // The newline left at the end of this match adds a normal line, so the line would be
          // counted twice; head_line_comments records it so that code_lines can take it off.
          bump(r.n.comment_lines, 1);
          bump(r.n.head_line_comments, 1);
        }
        p = t.find('\n', p + 2);
      } else if (word(p, "*/")) {
        // Kept in `closes`, as none of the Counters holds it; the mode and the figures stay as
        // they are.
        ++r.closes;
        p += 2;
      } else {
        ++p;
      }
    } else if (mode == srclines::IN_COMMENT) {
      // Counts the newlines inside the comment. The line that the comment closes on has its
      // newline in normal text and counts as code.
      if (c == '\n') bump(r.n.comment_lines, 1);
      if (word(p, "*/")) {
        mode = srclines::NORMAL;
        p += 2;
      } else {
        ++p;
      }
    } else {
      if (c == '\n') {
        bump(r.n.skipped_lines, 1);
        ++p;
      } else if (directive && word(after, "if")) {
        // The prefix "if" takes in "ifdef" and "ifndef" too. They deepen the region but are not
        // counted as directives, unlike the "#endif" that closes them.
        bump(r.st.skip_depth, 1);
        p = after + 2;
      } else if (directive && (word(after, "endif") || word(after, "else"))) {
        bool endif = word(after, "endif");
        if (endif) bump(r.n.directive_count, 1);
        // "#else" lowers the depth just as "#endif" does, but is not counted as a directive. In
        // the "inner #else" row the depth goes 1, 2 at "#ifdef A", 1 at "#else" and 0 at the first
        // "#endif", so "x" is already normal text, and the last "#endif" is counted there as the
        // third directive.
        bump(r.st.skip_depth, -1);
        if (r.st.skip_depth == 0) mode = srclines::NORMAL;
        // Past the word only: its newline is then counted by the mode just set, so the line of the
        // "#endif" or "#else" that ends the region is a normal one.
        p = after + (endif ? 5 : 4);
      } else {
        ++p;
      }
    }
  }
}

// A match of any length is counted: a string or a line comment around the
// usual buffers' size, wherever it starts in the reads, and far beyond it;
// a string continued over many lines with backslash-newline (as assembler
// text in a header); an unclosed quote and a "//" on a last line without a
// newline, each looking to the end of the text. Held to the plain reading.
TEST(LineCounter, MatchesOfAnyLength) {
  // Checks the outcome, which count() drops: running out of memory on a long match would otherwise
  // show up merely as odd figures. It uses EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  auto counted = [](const std::string& text) {
    srclines::ScannerState state;
    srclines::Counters c;
    srclines::ScanOutcome o = srclines::count_bytes(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), state, c);
    EXPECT_EQ(o.end, srclines::ScanEnd::COMPLETE);
    return c;
  };
  // Opens a string that closes only after 800 more lines, each with a comment inside the quotes.
  // Two newlines lie outside it, after the closing `";` and after "int x;", hence 2 lines and no
  // comments.
  std::string listing = "static const char text[] = \"\\n\\\n";
  for (int i = 0; i < 800; ++i) listing += "\tmovq %rax, 8(%rdi)   /* save */\\n\\\n";
  listing += "\";\nint x;\n";
  EXPECT_EQ(count(listing), (Figures{0, 0, 0, 0, 2, 2}));
  std::vector<std::string> texts = {listing};
  const size_t usual = srclines::USUAL_MATCH;
  for (size_t lead : {size_t{0}, size_t{100}, srclines::READ_BLOCK - 3}) {
    std::string before(lead, 'a');
    // The two quotes, or the two slashes, add 2 to the length: usual - 2 makes a match of exactly
    // USUAL_MATCH bytes, usual - 1 one byte more, and the last length goes far beyond the buffer.
    for (size_t length : {usual - 2, usual - 1, usual, 3 * srclines::BUFFER_SIZE}) {
      texts.push_back(before + "\"" + std::string(length, 'q') + "\"\nx\n");
      texts.push_back(before + "//" + std::string(length, 'c') + "\nx\n");
      // A column-0 comment made of slashes: "//" could begin at nearly every position in it, yet
      // it must count as one comment.
      texts.push_back("\n//" + std::string(length, '/') + "\nx\n");
    }
  }
  // Never closed, but it holds an escaped quote, so the match has to end there, 100 characters
  // before the newline.
  texts.push_back("x;\n\"" + std::string(200000, 'q') + "\\\"" + std::string(100, 'r') + "\n");
  // Neither closed nor escaped: after a search to the end of the text the quote counts as one
  // character, and the comment on the next line must still be found.
  texts.push_back("x;\n\"" + std::string(200000, 'q') + "\n/* c */\n");
  // Slashes up to the end of the text with no newline: none of them opens a comment, although the
  // two characters match again and again.
  texts.push_back("x;\n" + std::string(300000, '/'));
  for (size_t k = 0; k < texts.size(); ++k) {
    // A new one for each text, to match the fresh state that `counted` starts from.
    Reference r;
    reference_count(texts[k], r);
    EXPECT_EQ(figures_of(counted(texts[k])), figures_of(r.n)) << k;
  }
}

// Texts made of the pieces that the rules look at, in random order, some
// long enough to cross the counter's reads; each is counted after the last
// one, so that the state carried between files is checked too. Both ways
// of scanning blocks are held to it.
void agree_with_the_plain_reading() {
  // The newline is listed three times to make it likelier, so that line starts, where directives
  // and column-0 comments are decided, come up often.
  const std::vector<std::string> pieces = {"\n",
                                           "\n",
                                           "\n",
                                           "\r\n",
                                           "\r",
                                           " ",
                                           "  ",
                                           "\t",
                                           "#",
                                           "# ",
                                           "if",
                                           "0",
                                           " 0",
                                           "endif",
                                           "else",
                                           "ifdef X",
                                           "/*",
                                           "*/",
                                           "//",
                                           "/",
                                           "*",
                                           "\"",
                                           "'",
                                           "\\",
                                           "\\\"",
                                           "x",
                                           "abc;",
                                           "\xa0",
                                           "'\\''",
                                           "'\\\\'",
                                           "'\\033'",
                                           "'\\x41'",
                                           "'a'",
                                           "'\\n'",
                                           "\"s\\\\\"",
                                           "#if 0\n",
                                           "#endif\n",
                                           "  #  define X 1\n",
                                           std::string(70, 'a'),
                                           std::string(130, ' '),
                                           "\x1a"};
  // A fixed seed: the texts are the same in each gear and each run, so a failing round can be
  // found again by its number.
  std::mt19937 random(15);
  Reference ref;
  // Declared outside the loop together with `ref`, so both sides carry their own state from text
  // to text; a round can begin inside a comment or a skipped region.
  srclines::ScannerState state;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t size = round % 10 == 0 ? 15000 : random() % 400;
    while (text.size() < size) {
      size_t k = random() % pieces.size();
      // Byte 26 ends the text, so seven of eight draws of it are thrown away; otherwise most of a
      // long text would never be scanned.
      if (pieces[k] == "\x1a" && random() % 8 != 0) continue;
      text += pieces[k];
    }
    // The last piece may run past the target, so the long texts are cut back to 15000 bytes,
    // possibly in the middle of a piece.
    if (text.size() > 15000) text.resize(15000);
    reference_count(text, ref);
    srclines::Counters counters;
    srclines::ScanOutcome out = srclines::count_bytes(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), state, counters);
    Figures expected = figures_of(ref.n);
    Figures got = figures_of(counters);
    // ASSERT and not EXPECT: once the two sides differ, their carried states may differ too, and
    // later rounds would only repeat the same failure.
    ASSERT_EQ(got, expected) << "round " << round;
    ASSERT_EQ(counters.normal_lines, ref.n.normal_lines) << "round " << round;
    ASSERT_EQ(out.unmatched_closes, ref.closes) << "round " << round;
    ASSERT_EQ(out.end, srclines::ScanEnd::COMPLETE);
    ASSERT_EQ(state.state, ref.st.state) << "round " << round;
    ASSERT_EQ(state.skip_depth, ref.st.skip_depth) << "round " << round;
    // The counter reports unmatched closes per text, while reference_count keeps adding to its own
    // number.
    ref.closes = 0;
  }
}

TEST(LineCounter, AgreesWithThePlainReadingOnGeneratedTexts) {
  srclines::use_block_gear(srclines::BlockGear::BYTES);
  agree_with_the_plain_reading();
  srclines::use_block_gear(srclines::BlockGear::PORTABLE);
  agree_with_the_plain_reading();
  // False means that the portable gear is in use instead, and that one has just been checked, so
  // the texts are not run again.
  if (srclines::use_block_gear(srclines::BlockGear::WIDE)) agree_with_the_plain_reading();
  if (srclines::use_block_gear(srclines::BlockGear::WIDEST)) agree_with_the_plain_reading();
  // The choice of gear stays in force for the tests after this one, so the default is put back.
  srclines::use_block_gear(srclines::BlockGear::WIDEST);
}

// A line comment in column 0 before, across and after the end of the first
// 32 KB read: no code, whichever read holds its two slashes; in every gear.
TEST(LineCounter, AColumnZeroLineCommentAtTheEndOfARead) {
  for (srclines::BlockGear gear : {srclines::BlockGear::BYTES, srclines::BlockGear::PORTABLE,
                                   srclines::BlockGear::WIDE, srclines::BlockGear::WIDEST}) {
    srclines::use_block_gear(gear);
    for (size_t at : {srclines::READ_BLOCK - 2, srclines::READ_BLOCK - 1, srclines::READ_BLOCK}) {
      // The newline lands at offset at - 1 and the slashes at `at` and at + 1. For READ_BLOCK - 2
      // they are the last two bytes of the block, for READ_BLOCK - 1 they are split over two
      // blocks, and for READ_BLOCK they open the next one.
      std::string text = std::string(at - 1, 'x') + "\n// c\ny\n";
      // Three normal lines less the one column-0 comment leave 2 lines of code. A scanner that
      // lost sight of the line start would report 3 and no comment line.
      EXPECT_EQ(count(text), (Figures{0, 1, 1, 0, 2, 3})) << at;
      // Then a text longer than two reads, ending in another one.
      text += std::string(srclines::READ_BLOCK, 'z') + "\n//\n";
      EXPECT_EQ(count(text), (Figures{0, 2, 2, 0, 3, 5})) << at;
    }
  }
  srclines::use_block_gear(srclines::BlockGear::WIDEST);
}

// A large file is counted as the same bytes in memory are, in eight pieces
// and whole: a column-0 line comment, a CR LF or a CR alone, bytes of 128
// or more, a string at the usual match's length, one past it and strings
// and a comment of hundreds of kilobytes, each across a multiple of 256 KB;
// byte 26 ending the text early; CR LF on every line; a size of whole pages
// ending without a newline.
TEST(LineCounter, ALargeFileCountsAsItsBytes) {
  const size_t slot = size_t{1} << 18, usual = srclines::USUAL_MATCH;
  const size_t large = size_t{1} << 20;
  // Puts `piece` exactly `before` bytes ahead of a multiple of 256 KB: the filler is cut to one
  // byte less, and a newline takes that byte so that the piece starts in column 0. With before = 1
  // and "// c" the first slash is at offset 262143 and the second at 262144. More lines then bring
  // the text past 1 MB.
  auto around_slot_end = [&](size_t before, const std::string& piece, size_t slots = 1) {
    std::string text;
    while (text.size() < slots * slot - before - 1) text += "a;\n";
    text.resize(slots * slot - before - 1);
    text += '\n' + piece + "\nb;\n";
    while (text.size() < large + slot / 2) text += "c; /* d */\n";
    return text;
  };
  std::vector<std::string> texts = {
      around_slot_end(1, "// c"),
      around_slot_end(0, "// c"),
      around_slot_end(3, "\xe9\xe9 // caf\xc3\xa9 \"\xff\""),
      around_slot_end(1, "\r\n"),
      around_slot_end(2, "x\r\n"),
      around_slot_end(1, "\r// c"),
      around_slot_end(1, "\r// c", 2),
      around_slot_end(0, "// c", 3),
      around_slot_end(100, "\"" + std::string(usual - 2, 'q') + "\""),
      around_slot_end(100, "\"" + std::string(usual - 1, 'q') + "\""),
      around_slot_end(100, "\"" + std::string(3 * slot, 'q') + "\""),
      around_slot_end(100, "// " + std::string(2 * slot, 'c')),
      around_slot_end(1, "\"" + std::string(slot, 'q') + "\r\n" + std::string(slot, 'r') + "\""),
      around_slot_end(5, "x\x1a"),
  };
  std::string crlf;
  while (crlf.size() < large + 3 * slot) crlf += "x; // y\r\n/* z */\r\n";
  texts.push_back(crlf);
  std::string pages;
  while (pages.size() < 2 * large) pages += "int x; /* y */\n";
  // Four bytes short of 2 MB, which "\n//z" then fills exactly. The file thus ends on a page
  // boundary without a newline, and its last "//" must not count as a comment.
  pages.resize(2 * large - 4);
  texts.push_back(pages + "\n//z");
  // An array and not a pointer to a literal, because mkstemp writes the chosen name into it.
  char name[] = "/tmp/srclines-large-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  for (size_t pieces : {8, 1}) {
    srclines::use_pieces(pieces);
    for (size_t k = 0; k < texts.size(); ++k) {
      SCOPED_TRACE(pieces == 1 ? "whole" : "in pieces");
      const std::string& text = texts[k];
      // Empties the file first, or the tail of a longer text before it would remain after this
      // one.
      ASSERT_EQ(ftruncate(fd, 0), 0);
      ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
      // count_file starts at the current offset; pwrite does not move it, but the count before
      // this one may have left it elsewhere.
      ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
      srclines::ScannerState file_state, bytes_state;
      srclines::Counters from_file, from_bytes;
      srclines::ScanOutcome file_end = srclines::count_file(fd, file_state, from_file, true);
      srclines::ScanOutcome bytes_end =
          srclines::count_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                bytes_state, from_bytes);
      EXPECT_EQ(figures_of(from_file), figures_of(from_bytes)) << k;
      EXPECT_EQ(from_file.normal_lines, from_bytes.normal_lines) << k;
      EXPECT_EQ(file_end.end, bytes_end.end) << k;
      EXPECT_EQ(file_end.unmatched_closes, bytes_end.unmatched_closes) << k;
    }
  }
  // Back to the default rule, as the setting would otherwise hold for the tests that follow.
  srclines::use_pieces(0);
  close(fd);
  unlink(name);
}

// A file counted in pieces counts as its bytes counted whole, whatever the
// pieces' cuts fall on: generated texts of the pieces the rules look at
// (in half of them no quotes, so that most cuts fall in plain text or in a
// comment rather than on a string's bytes), cut into 2, 3 and 8 pieces,
// each text counted from the state the last one left.
TEST(LineCounter, AFileInPiecesCountsAsTheWholeFile) {
  const std::vector<std::string> parts = {"\n",
                                          "\n",
                                          "\n",
                                          "\r\n",
                                          "\r",
                                          " ",
                                          "\t",
                                          "#",
                                          "# ",
                                          "if",
                                          "0",
                                          " 0",
                                          "endif",
                                          "else",
                                          "/*",
                                          "*/",
                                          "//",
                                          "/",
                                          "*",
                                          "x",
                                          "abc;\n",
                                          "\xa0",
                                          "'a'",
                                          "'\\''",
                                          "#if 0\n",
                                          "#endif\n",
                                          "#ifdef X\n",
                                          "#else\n",
                                          std::string(300, 'a'),
                                          "\"",
                                          "'",
                                          "\\",
                                          "\"s\\\"\"",
                                          "\x1a"};
  // Depends on the order of the list: even rounds draw from all parts, odd ones only from those
  // before this index. A new part with an open quote belongs among the last ones, and the 5 has to
  // grow with it.
  const size_t quoted = parts.size() - 5;  // parts from here on are quotes or byte 26
  char name[] = "/tmp/srclines-pieces-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::mt19937 random(32);
  // The whole count's state runs on from round to round; the state for the pieces is set from it
  // before each count, so the two start alike.
  srclines::ScannerState whole_state, piece_state;
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const size_t size = 200 + random() % 20000;
    const size_t choices = round % 2 ? quoted : parts.size();
    while (text.size() < size) {
      size_t k = random() % choices;
      if (parts[k] == "\x1a" && random() % 16 != 0) continue;
      text += parts[k];
    }
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    srclines::Counters whole, in_pieces;
    // Copied before count_bytes moves whole_state on, since the three counts in pieces must start
    // from where the whole count did.
    srclines::ScannerState before = whole_state;
    srclines::ScanOutcome whole_end = srclines::count_bytes(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), whole_state, whole);
    for (size_t pieces : {2, 3, 8}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(pieces) + " pieces");
      // A number above 1 forces the cuts even in files this small, at most some 20 KB, which the
      // default rule would not divide.
      srclines::use_pieces(pieces);
      ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
      piece_state = before;
      // count_file adds to the counters it is given, so they have to be cleared for each number of
      // pieces.
      in_pieces = srclines::Counters{};
      srclines::ScanOutcome end = srclines::count_file(fd, piece_state, in_pieces, true);
      ASSERT_EQ(figures_of(in_pieces), figures_of(whole));
      ASSERT_EQ(in_pieces.normal_lines, whole.normal_lines);
      ASSERT_EQ(end.end, whole_end.end);
      ASSERT_EQ(end.unmatched_closes, whole_end.unmatched_closes);
      ASSERT_EQ(piece_state.state, whole_state.state);
      ASSERT_EQ(piece_state.skip_depth, whole_state.skip_depth);
    }
  }
  srclines::use_pieces(0);
  close(fd);
  unlink(name);
}

// Real C and C++: the repository's own sources (the examples and the line
// counter) in one text, counted by the plain reading, from memory in every
// gear and from a file in 2 and 8 pieces, all alike.
TEST(LineCounter, RealSourcesCountAlikeEveryWay) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* dir : {"examples", "srclines"})
    for (const auto& entry : fs::directory_iterator(fs::path(SRCLINES_SOURCE_DIR) / dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  // Guards against a wrong or nearly empty directory, with which the comparisons below would pass
  // without checking much.
  ASSERT_GT(files.size(), 10u);
  // A directory is listed in no particular order; sorting makes the joined text the same from run
  // to run, which matters because the state carries over from one file into the next.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  Reference ref;
  reference_count(all, ref);
  char name[] = "/tmp/srclines-real-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, all.data(), all.size(), 0), static_cast<ssize_t>(all.size()));
  auto expect_reference = [&](const srclines::Counters& n, const srclines::ScannerState& st,
                              const srclines::ScanOutcome& end) {
    EXPECT_EQ(figures_of(n), figures_of(ref.n));
    EXPECT_EQ(n.normal_lines, ref.n.normal_lines);
    EXPECT_EQ(end.unmatched_closes, ref.closes);
    EXPECT_EQ(st.state, ref.st.state);
  };
  for (auto gear : {srclines::BlockGear::BYTES, srclines::BlockGear::PORTABLE,
                    srclines::BlockGear::WIDE, srclines::BlockGear::WIDEST}) {
    // Shown as a number, 0 for BYTES up to 3 for WIDEST; the enum has no printer of its own, and
    // its uint8_t value would print as a character.
    SCOPED_TRACE(static_cast<int>(gear));
    // The list ends with WIDEST, so the loop leaves the default gear in force for the counts from
    // the file below.
    srclines::use_block_gear(gear);
    srclines::ScannerState st;
    srclines::Counters n;
    srclines::ScanOutcome end = srclines::count_bytes(
        reinterpret_cast<const unsigned char*>(all.data()), all.size(), st, n);
    expect_reference(n, st, end);
  }
  for (size_t pieces : {2, 8}) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    srclines::use_pieces(pieces);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    srclines::ScannerState st;
    srclines::Counters n;
    // `n` and `st` are passed by reference and count_file runs before the body of
    // expect_reference, so the checks see them as the count has left them.
    expect_reference(n, st, srclines::count_file(fd, st, n, true));
  }
  srclines::use_pieces(0);
  close(fd);
  unlink(name);
}

struct ProgramRun {
  // The exit status of the program, 128 if it did not exit normally, or -1 if it could not be
  // started.
  int status;
  std::string out, err;
};

// Runs the built program to its end with its three standard streams opened on files, then reads
// those files back. The default names are relative, so the output lands in the current directory,
// which for the fixture's tests is their own temporary one.
ProgramRun run_srclines(const std::vector<std::string>& args,
                        const std::string& input_file = "/dev/null",
                        const std::string& output_file = "srclines.out") {
  std::string out_name = output_file, err_name = "srclines.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::string program = SRCLINES_BINARY;
  // argv wants pointers to writable characters, so the arguments are copied; `copies` and
  // `program` own that memory and must live until the spawn, and must not be changed after the
  // pointers are taken.
  std::vector<std::string> copies = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copies) argv.push_back(a.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  int status = -1;
  // Returns an error number instead of setting errno, and 0 means that the child was started; only
  // then is there a process to wait for.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &status, 0);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  // Standard output is read from the default name, not from output_file: reading /dev/full would
  // yield zeros without end. A test that redirects the output must therefore look only at `status`
  // and `err`.
  return {status, slurp("srclines.out"), slurp(err_name)};
}

class SrclinesProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/srclines-test-XXXXXX";
    dir = mkdtemp(tmpl);
    previous = std::filesystem::current_path();
    // The tests can then name their files without a directory, and the reports they compare show
    // the same short names.
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // Leaves the directory before removing it, so that the next test does not start in one that is
    // gone.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the program is started.
    std::ofstream(name, std::ios::binary) << text;
  }
  std::string dir, previous;
};

// Gives `n` lines of plain code of 3 bytes each, so the expected figures are `n` code lines and
// `n` in total.
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "x;\n";
  return s;
}

TEST_F(SrclinesProgram, ReportsAndTotals) {
  write("a.c", lines(10));
  write("b.c", lines(20));
  ProgramRun one = run_srclines({"a.c"});
  EXPECT_EQ(one.status, 0);
  // The run's output ends with a line end; the report itself has none.
  EXPECT_EQ(one.out,
            "\n\t\"a.c\" contains:\n0 preprocessor directives, 0 comments on 0 "
            "lines,\n0 lines skipped due to pre-processor directives\nand 10 "
            "lines of code, for a total of 10 lines\n");
  ProgramRun two = run_srclines({"a.c", "b.c"});
  EXPECT_EQ(two.status, 0);
  std::string totals =
      "\n\tTotals:\n0 preprocessor directives, 0 comments on 0 lines,\n0 "
      "lines skipped due to pre-processor directives\nand 30 lines of code, "
      "for a grand total of 30 lines\nmodules average 15 lines\n";
  // Keeps the subtraction below from wrapping round, and substr from throwing, when the output is
  // shorter than expected.
  ASSERT_GE(two.out.size(), totals.size());
  EXPECT_EQ(two.out.substr(two.out.size() - totals.size()), totals);
  // Without arguments the program counts its standard input and prints the totals alone, with no
  // report under a name.
  ProgramRun input = run_srclines({}, "b.c");
  EXPECT_EQ(input.status, 0);
  EXPECT_EQ(input.out,
            "\n\tTotals:\n0 preprocessor directives, 0 comments on 0 lines,\n0 "
            "lines skipped due to pre-processor directives\nand 20 lines of "
            "code, for a grand total of 20 lines\nmodules average 20 lines\n");
}

TEST_F(SrclinesProgram, AFileOfManyReadsIsCountedToItsEnd) {
  write("big.c", lines(40000));  // 120,000 bytes: several reads
  ProgramRun run = run_srclines({"big.c"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("and 40000 lines of code, for a total of 40000 lines"), std::string::npos);
}

TEST_F(SrclinesProgram, CountsPassSixteenBits) {
  write("big.c", lines(70000));
  write("a.c", lines(10));
  ProgramRun run = run_srclines({"big.c", "a.c"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("and 70000 lines of code, for a total of 70000 lines"), std::string::npos);
  // The sum has to pass 16 bits as well: 70000 + 10 = 70010, over two files an average of 35005.
  EXPECT_NE(run.out.find("and 70010 lines of code, for a grand total of 70010 lines\n"
                         "modules average 35005 lines"),
            std::string::npos);
}

TEST_F(SrclinesProgram, ControlBytesOfNamesAreShownEscaped) {
  write("\x1b]0;owned\x07.c", lines(1));
  // The second name has no file behind it, so both the report and the error message are checked
  // for escaped names, and the status is 1.
  ProgramRun run = run_srclines({"\x1b]0;owned\x07.c", "\x1b[2J"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Unable to open ^[[2J\n"), std::string::npos);
  // Caret notation adds 64 to the control byte: 7 becomes 71, 'G', and 27 becomes 91, '['.
  EXPECT_NE(run.out.find("\"^[]0;owned^G.c\" contains"), std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST_F(SrclinesProgram, MissingFilesAndExtensions) {
  write("prog.CPP", lines(2));
  write("prog.CC", lines(3));
  ProgramRun found = run_srclines({"prog"});
  EXPECT_EQ(found.status, 0);
  // Both prog.CPP and prog.CC exist, so this fixes which of the two the bare name stands for.
  EXPECT_NE(found.out.find("\"prog.CPP\" contains:"), std::string::npos);
  ProgramRun missing = run_srclines({"prog.x", "prog.CC"});
  EXPECT_EQ(missing.status, 1);
  // rfind with position 0 can match only at the very start, so this checks what the output begins
  // with.
  EXPECT_EQ(missing.out.rfind("\n\nError: Unable to open prog.x\n", 0), 0u);
  EXPECT_NE(missing.out.find("\"prog.CC\" contains:"), std::string::npos);
  // With nothing counted the message is the entire output: no report and no totals.
  EXPECT_EQ(run_srclines({"none"}).out, "\n\nError: Unable to open none\n");
}

TEST_F(SrclinesProgram, UnmatchedCloseAndLongMatches) {
  write("a.c", "a */ b\n");
  ProgramRun close = run_srclines({"a.c"});
  EXPECT_EQ(close.out.rfind("found unmatched close-comment\n\t\"a.c\"", 0), 0u);
  // A string of 20002 bytes with its quotes; it must count as part of one line and leave standard
  // error empty.
  write("big.c", "\"" + std::string(20000, 'q') + "\"\nx;\n");
  ProgramRun big = run_srclines({"a.c", "big.c", "a.c"});
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(big.err, "");
  EXPECT_NE(big.out.find("\"big.c\" contains:\n0 preprocessor directives, 0 comments on 0 lines,\n"
                         "0 lines skipped due to pre-processor directives\n"
                         "and 2 lines of code, for a total of 2 lines"),
            std::string::npos);
  EXPECT_NE(big.out.find("modules average"), std::string::npos);
}

// A file that cannot be read is named on standard error; the files after
// it are counted, and the run ends with status 1.
TEST_F(SrclinesProgram, AnUnreadableFileIsNamedAndTheRestCounted) {
  write("a.c", lines(2));
  write("b.c", lines(3));
  // Reading a process's memory at offset 0 fails: nothing is mapped there.
  ProgramRun run = run_srclines({"a.c", "/proc/self/mem", "b.c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "srclines: cannot read /proc/self/mem: Input/output error\n");
  EXPECT_NE(run.out.find("\"a.c\" contains"), std::string::npos);
  EXPECT_NE(run.out.find("\"b.c\" contains"), std::string::npos);
  EXPECT_EQ(run.out.find("mem\" contains"), std::string::npos);
  // 5 lines over the 2 files that were read, rounded down to 2; had the unreadable file been
  // included, the average would be 1.
  EXPECT_NE(run.out.find("grand total of 5 lines\nmodules average 2 lines"), std::string::npos);
}

TEST_F(SrclinesProgram, OnlyRegularFilesAndAWritableOutput) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here; /dev/zero
  // would never end. Both must be refused for the run to finish at all.
  ASSERT_EQ(mkfifo("pipe.c", 0600), 0);
  ProgramRun fifo = run_srclines({"pipe.c", "/dev/zero"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.out,
            "\n\nError: Unable to open pipe.c\n"
            "\n\nError: Unable to open /dev/zero\n");
  write("a.c", lines(3));
  // Writes to /dev/full fail for lack of space, so the report cannot be delivered and the status
  // has to say so although the file itself was counted.
  ProgramRun full = run_srclines({"a.c"}, "/dev/null", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write standard output"), std::string::npos);
}

TEST_F(SrclinesProgram, HelpAndVersionOnAFullDeviceFail) {
  for (const char* word : {"--help", "--version"}) {
    ProgramRun full = run_srclines({word}, "/dev/null", "/dev/full");
    EXPECT_EQ(full.status, 1) << word;
    EXPECT_NE(full.err.find("cannot write standard output"), std::string::npos) << word;
  }
}

// Real-looking sources without strings continued over a line end: every
// line falls in exactly one category, so the total is the number of lines.
TEST(LineCounter, TotalIsTheNumberOfLinesOnRealLookingC) {
  // Raw strings, so the backslashes reach the counter as they stand in a source file. The quotes
  // in constants and comments are there to mislead: if one of them opened a string, the newlines
  // inside it would be missing from the total.
  const char* const sources[] = {
      R"(/* config.c: reads "key=value" lines; don't trust them */
#include <stdio.h>
#include "config.h"

static const char QUOTE = '\'', BACK = '\\', DQ = '\"';
static const char *names[] = { "a\"b", "c\\", "/* not a comment */" };

int parse(const char *s) {  // the caller's string
  if (*s == '\n' || *s == '\033' || *s == '\x41') return 0;
  return s[0] == '"' ? 1 : 2; /* "quoted" */
}
)",
      R"(// list.h
#ifndef LIST_H
#define LIST_H
#if 0
old: it's "unused" /* here */
#ifdef X
#endif
#else
struct node { struct node *next; };
#endif
/*
 * A block comment with 'quotes' and "one unmatched
 */
#endif
)",
      R"(#include <stdlib.h>
  # define MAX(a, b) ((a) > (b) ? (a) : (b))
char *dup(const char *s) {
	char *p = malloc(strlen(s) + 1);   /* room for the '\0' */
	return p ? strcpy(p, s) : 0;
}
//   trailing comment in column 0
int x = '0' + 'x' + '\0' + '\7' + '\177';
)",
  };
  for (const char* text : sources) {
    std::string s = text;
    long long newlines = 0;
    for (char c : s) newlines += c == '\n';
    // A line comment in column 0 adds to both the comment lines and the normal lines, but
    // code_lines takes one off, so it still enters the total once.
    EXPECT_EQ(count(s).total, newlines) << s;
  }
}

}  // namespace
