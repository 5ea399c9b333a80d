// Object-like macros that stand for a function (`#define emit emit_checked`):
// without /REFS a call written through such a name, `emit(0)`, is a call
// of the function it names (with /REFS the look for references follows
// every name a macro's text holds).
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "source_set.h"
#include "trees.h"

namespace analyser {

struct MacroAlias {
  std::string name;
  std::string target;
  int16_t file_index = 0;
  int32_t line = 0;                // the "#define" line
  int32_t undef_line = INT32_MAX;  // the "#undef" that ends it in its file
};

struct MacroAliases {
  std::vector<MacroAlias> list;
};

// At a "#define" line (`hash` at its "#"): an object-like macro whose
// replacement text is one name (in parentheses or not) is kept.
void note_object_macro(MacroAliases& aliases, const char* hash, int16_t file_index, int32_t line);

// At any other directive's line: an "#undef" of a kept macro ends it, in its
// own file, at that line; the "#undef" of a macro of another file (a
// header's) is kept as an alias with no target, which ends that macro for
// the rest of this file.
void note_macro_undef(MacroAliases& aliases, const char* hash, int16_t file_index, int32_t line);

// After every file is scanned: a definition written with a macro's name
// (`int emit(int x) {` under `#define emit emit_checked`) defines the
// function the macro names, when no source defines that name otherwise,
// where the macro stands: in its own file between its "#define" and its
// "#undef", and, for a macro of an included file (a file index from
// `first_included` on), in every file.
// With `calls`, each call of a name that no source defines but that a kept
// macro stands for becomes a call of the function it names (through
// macros that name macros); a macro defined in several branches of an #if
// gives a call of each branch's function, in order. A call of a name that
// a source does define is a call through the macro only where the macro
// stands: after it in its own file, or in a file that includes (through
// any chain of `includes`) the header that defines it, before the file
// undefines it.
// `pieces`, when given, are the first entries of pieces of the tree (its
// head first, in tree order), walked side by side for the names asked
// about.
void follow_macro_aliases(const MacroAliases& aliases, TreeLists& lists, bool calls,
                          int16_t first_included, const std::vector<IncludeLink>& includes,
                          const std::vector<TreeEntry*>& pieces = {});

}  // namespace analyser
