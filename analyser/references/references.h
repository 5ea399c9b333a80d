// References to functions without a call (/REFS): a name of a function
// handed over as a pointer (`atexit(cleanup)`, `s->alloc = my_alloc;`), or
// the name of a file-scope table whose initializer names functions
// (`{ "add", cmd_add }`, `.read = my_read`). While the scanner reads a file
// each scanned line is looked at once more, in the line buffer the scanner
// left (comments and literals blanked), and every name that may refer to a
// function is kept as a candidate with its place in the Physical Tree.
// Whether a name is defined is known only once every file is scanned:
// resolve_references then turns the candidates that name a definition, or
// a table, into REF entries at their places, without reading any source
// again.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "name_map.h"
#include "source/source_reader.h"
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

// A name an initializer holds: where its text lies in ReferenceStore.text
// (no string of its own: the kernel's tables hold over a million names).
struct TableName {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// A file-scope variable with an initializer: its name, its file and the
// names its initializer holds, in order.
struct ReferenceTable {
  std::string name;
  int16_t file_index = 0;
  std::vector<TableName> names;
};

// A function-like macro: its name, file and body serial; the names its
// replacement text holds are gathered from the candidates of that body by
// the resolution (views of the store's text, which lasts until it ends).
struct ReferenceMacro {
  std::string name;
  int16_t file_index = 0;
  uint32_t body = 0;
  std::vector<std::string_view> names;
  bool object_like = false;  // "#define NAME text", no parameter list
  // Its parameters and replacement text, for the uses whose names it
  // pastes together with "##" (token_pasting.cc).
  std::vector<std::string> parameters;
  std::string text;
};

// A use of a macro written with arguments on one line: in a body, of a
// macro known to paste ("##"); at file scope, of any name that starts a
// statement (a macro that generates functions). Each argument that is a
// plain name is kept, the others as empty texts.
struct MacroUse {
  std::string name;
  std::vector<std::string> arguments;
  int16_t file_index = 0;
  int32_t line = 0;
  uint32_t body = 0;
  TreeEntry* after = nullptr;
  bool file_scope = false;
  size_t candidates_before = 0;  // the candidates kept before the use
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
  std::string macro_name;             // the macro whose head or body is read
  bool in_initializer = false;        // after "=" at depth 0, up to its ";"
  std::string declared;               // the last name in a declarator's place
  std::vector<std::string> locals;    // names declared in the body and its head
  std::vector<uint64_t> local_keys;   // their lengths and first bytes, in step
  std::vector<int32_t> local_depths;  // the brace depth each was declared at
  // In a body: "struct" or "union" seen, so that a "{" opens members; the
  // depth of the braces that hold members (0: none), whose declarators
  // are no locals.
  bool aggregate_next = false;
  int32_t members_depth = 0;
  // At file scope: the parentheses open, and the depth of the parameter
  // list open there (0: none), whose names are not the declared one.
  int32_t file_parens = 0;
  int32_t parameter_parens = 0;
  ReferenceTable table;  // the initializer being read
  uint32_t body = 0;     // serial number of the current body
};

// Where a line begins: in code, inside a block comment, or in a piece that
// goes on with a "//" comment.
enum ReferenceComment : uint8_t { REFERENCE_CODE, REFERENCE_BLOCK_COMMENT, REFERENCE_LINE_COMMENT };

struct ReferenceStore {
  std::string raw_line;  // the line as read, for the look
  std::string text;      // candidate names, back to back
  std::vector<ReferenceCandidate> candidates;
  std::vector<ReferenceTable> tables;
  std::vector<ReferenceMacro> macros;
  // The macros that paste ("##") by name, and the uses worth expanding.
  std::unordered_set<std::string> pasting;
  // The same, as every named file gives them, shared by the stores of the
  // files scanned side by side rather than copied into each (null: none);
  // a flat map, since every call in a body is looked up there.
  const NameMap<uint8_t>* shared_pasting = nullptr;
  std::vector<MacroUse> uses;
  // Each table's place in `tables` by its name and file, for the file
  // being read (a store appended to another leaves it behind: no file's
  // tables are looked up once it is read).
  std::unordered_map<std::string, size_t> table_index;
  ReferenceLineState line_state;
  uint32_t bodies = 0;
  int16_t file_index = 0;
};

// Starts a new file: the state of the lines goes back to file scope.
void begin_reference_file(ReferenceStore& store, int16_t file_index);

// How far a store had come before a file was looked at, so that a file
// read again (another reading of its braces) is looked at anew.
struct ReferenceMark {
  size_t text = 0;
  size_t candidates = 0;
  size_t tables = 0;
  size_t macros = 0;
  uint32_t bodies = 0;
  size_t uses = 0;
};
ReferenceMark mark_references(const ReferenceStore& store);

// Adds what `store` holds to `room`; makes room in `store` for `room` more,
// without the slack of growing step by step (past the budget or without
// memory the memory message stops the program).
void add_reference_room(ReferenceMark& room, const ReferenceStore& store);
void reserve_references(ReferenceStore& store, const ReferenceMark& room);

// Drops what was kept after `mark` (candidates, tables, macros).
void return_to_mark(ReferenceStore& store, const ReferenceMark& mark);

// Looks at one scanned line as it was read (`line`, zero-
// terminated; `comment` says where it begins): `depth` is the brace depth
// at its start, `line_number` its line, and
// `before` the Physical Tree's last entry before the scanner read it (the
// entries after it are those the line gave). `new_line` is false for a
// piece that goes on with the same source line. Stops the program with the
// memory message when the candidates cannot grow.
void note_references(ReferenceStore& store, const char* line, ReferenceComment comment,
                     int32_t depth, int32_t line_number, bool new_line, TreeEntry* before,
                     TreeLists& lists);

// Appends the store of one file looked at on its own (`from`, its places
// in that file's own list of entries) to `into`, as if its lines had come
// after those `into` holds: names, bodies, tables and macros renumbered,
// and the place at the start of the file's list (null) becoming `tail`,
// the last entry before the file's. `from` is emptied. Stops the program
// with the memory message when `into` cannot grow.
void append_reference_store(ReferenceStore& into, ReferenceStore& from, TreeEntry* tail);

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
// The names are looked up side by side on the run's processors (the
// entries are then made in order on the calling thread, so the trees are
// those of one processor). Calls no fatal handler from a worker.
void resolve_references(ReferenceStore& store, TreeLists& lists);

// The fewest names a piece of those look-ups holds (16,384 unless set): a
// test sets 1 so that a small program is resolved in many pieces.
void set_reference_piece_items(size_t items);

}  // namespace analyser
