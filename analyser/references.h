// References to functions without a call (/REFS): a name of a function
// handed over as a pointer (`atexit(cleanup)`, `s->alloc = my_alloc;`), or
// the name of a file-scope table whose initializer names functions
// (`{ "add", cmd_add }`, `.read = my_read`). While the scanner reads a file
// it hands each token outside comments and literals to the look for
// references, and every name that may refer to a function is kept as a
// candidate with its place in the Physical Tree. Whether a name is defined
// is known only once every file is scanned: resolve_references then turns
// the candidates that name a definition, or a table, into REF entries at
// their places, without reading any source again.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "source_reader.h"
#include "trees.h"

namespace analyser {

// A name kept from a body: where its text lies in ReferenceStore.text, the
// line of its use, the body it was met in (a serial number per body), the
// file, and the Physical Tree entry it follows (null: the list's start).
struct ReferenceCandidate {
  uint32_t text_offset = 0;
  uint16_t length = 0;
  int16_t file_index = 0;
  int32_t line = 0;
  uint32_t body = 0;
  TreeEntry* after = nullptr;
};

// A file-scope variable with an initializer: its name, its file and the
// names its initializer holds, in order.
struct ReferenceTable {
  std::string name;
  int16_t file_index = 0;
  std::vector<std::string> names;
};

// A function-like macro: its name, file and body serial; the names its
// replacement text holds are gathered from the candidates of that body.
struct ReferenceMacro {
  std::string name;
  int16_t file_index = 0;
  uint32_t body = 0;
  std::vector<std::string> names;
};

// Where the look at the lines of one file stands; carried from line to line.
struct ReferenceLineState {
  enum Region : uint8_t { NONE, BODY, TABLE, OTHER };
  Region region = NONE;  // what the outermost open brace belongs to
  // Since the last ";" or "}" at brace depth 0: an "=", a ")", any token.
  bool saw_equals = false;
  bool saw_close_paren = false;
  bool saw_token = false;
  // The last token: a name (and whether it was a keyword that an
  // expression follows), or the character of a punctuator; and how far a
  // declarator ("type *", "type (*") has come after a type name.
  enum Last : uint8_t { START, WORD, EXPRESSION_WORD, PUNCT, DECLARATOR };
  Last last = START;
  char last_punct = 0;
  bool paren_after_word = false;  // "type (": a "*" next makes a declarator
  bool skip_next_name = false;    // after "case" or "goto"
  bool in_macro = false;          // a function-like macro's body goes on
  int16_t macro_parens = 0;       // open parentheses of the macro's head
  bool macro_head = false;        // inside "#define NAME(...)"
  std::vector<std::string> macro_parameters;
  std::string macro_name;         // the macro whose head or body is read
  bool in_initializer = false;    // after "=" at depth 0, up to its ";"
  std::string declared;           // the last name in a declarator's place
  std::vector<std::string> locals;  // names declared in the body and its head
  std::vector<uint64_t> local_keys;  // their lengths and first bytes, in step
  ReferenceTable table;           // the initializer being read
  uint32_t body = 0;              // serial number of the current body
};

// Where a line begins: in code, inside a block comment, or in a piece that
// goes on with a "//" comment.
enum ReferenceComment : uint8_t {
  REFERENCE_CODE,
  REFERENCE_BLOCK_COMMENT,
  REFERENCE_LINE_COMMENT
};

// Where the look at the current line (or piece of one) stands, from
// begin_reference_line to end_reference_line.
struct ReferenceLine {
  int32_t depth = 0;  // the brace depth as the look counts it
  int32_t line_number = 0;
  TreeEntry* before = nullptr;  // the Physical Tree's last entry before the line
  bool directive = false;        // a preprocessor line other than a macro's head
  bool define_name_next = false;  // after "#define": the macro's name comes
  bool statements = false;       // the line's tokens make statements
  bool ends_with_backslash = false;  // the line as read (looked at for macros only)
  // The line's names in order (column and length), and for each candidate
  // the line gave, from first_candidate on, the name it came from.
  uint32_t first_candidate = 0;
  uint8_t names = 0;
  uint8_t placed = 0;
  uint8_t name_at[LINE_BUFFER_CHARS / 2 + 1] = {};
  uint8_t name_length[LINE_BUFFER_CHARS / 2 + 1] = {};
  uint8_t candidate_name[LINE_BUFFER_CHARS / 2 + 1] = {};
};

struct ReferenceStore {
  ReferenceLine line;
  std::string text;  // candidate names, back to back
  std::vector<ReferenceCandidate> candidates;
  std::vector<ReferenceTable> tables;
  std::vector<ReferenceMacro> macros;
  // Each table's place in `tables` by its name and file.
  std::unordered_map<std::string, size_t> table_index;
  ReferenceLineState line_state;
  uint32_t bodies = 0;
  int16_t file_index = 0;
};

// Starts a new file: the state of the lines goes back to file scope.
void begin_reference_file(ReferenceStore& store, int16_t file_index);

// The look at one line (or piece of one), zero-terminated as the scanner
// read it, before the scanner changes it: `comment` says where it begins,
// `depth` is the brace depth at its start, `line_number` its line, and
// `before` the Physical Tree's last entry before the scanner reads it (the
// entries after it are those the line gives). `new_line` is false for a
// piece that goes on with the same source line. Returns the first column
// the look wants a token at.
int32_t begin_reference_line(ReferenceStore& store, const char* line, ReferenceComment comment,
                             int32_t depth, int32_t line_number, bool new_line,
                             TreeEntry* before);

// A token that starts at `column` outside comments and literals, its bytes
// and those after it as read: returns the first column after what the look
// took (a name, a number, "==", a comment's or a literal's opening); the
// scanner hands over no token before it, nor inside a comment or literal.
// Stops the program with the memory message when the candidates cannot
// grow.
int32_t reference_token(ReferenceStore& store, const char* line, int32_t column);

// The bytes whose token is a punctuator with no rule of its own: it only
// becomes the last token.
constexpr std::array<bool, 256> make_plain_punctuators() {
  std::array<bool, 256> t{};
  for (int c = 1; c < 256; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = false;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = false;
  for (int c = '0'; c <= '9'; ++c) t[c] = false;
  for (char c : {'_', ' ', '\t', '\\', '/', '"', '\'', '{', '}', ';', '=', '(', ')', '*'})
    t[static_cast<uint8_t>(c)] = false;
  return t;
}
inline constexpr std::array<bool, 256> PLAIN_PUNCTUATORS = make_plain_punctuators();

// reference_token, with the commonest tokens (a plain punctuator, "(")
// taken here, in the scanner's loop.
inline int32_t look_at_token(ReferenceStore& store, const char* line, int32_t column) {
  char c = line[column];
  bool plain = PLAIN_PUNCTUATORS[static_cast<uint8_t>(c)];
  if (!plain && c != '(') return reference_token(store, line, column);
  ReferenceLineState& st = store.line_state;
  if (store.line.depth == 0 && store.line.statements) st.saw_token = true;
  if (plain) {
    st.paren_after_word = false;
    st.last = ReferenceLineState::PUNCT;
    st.last_punct = c == '>' && column > 0 && line[column - 1] == '-' ? '.' : c;  // "->" as "."
  } else {
    if (st.macro_head) ++st.macro_parens;
    st.paren_after_word = st.last == ReferenceLineState::WORD;
    st.last = ReferenceLineState::PUNCT;
    st.last_punct = '(';
  }
  st.skip_next_name = false;
  return column + 1;
}

// At the line's end, once the scanner has made its entries: each candidate
// of the line gets its place among them, and a macro's head or body goes
// on past a backslash at the line's end. The line's names in code are
// still as read.
void end_reference_line(ReferenceStore& store, const char* line, const TreeLists& lists);

// After every file is scanned: the names in a function-like macro's
// replacement text stay with the macro, and each use of the macro (a call
// or a reference, its own file's macro first) is followed by a REF entry
// to each function the macro names (through tables and macros it names,
// each once). Each other candidate that names a table (the
// caller's own file's first, else another file's when no function has the
// name) becomes a REF entry to each function the table holds (through
// tables it names, each once), once per body; one that names a defined
// function or macro becomes a REF entry to it; the rest go. Entries are
// counted in the CoreTally (past the budget the memory message stops the
// run). The store is emptied.
void resolve_references(ReferenceStore& store, TreeLists& lists);

}  // namespace analyser
