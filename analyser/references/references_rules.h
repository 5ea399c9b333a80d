// The parts of the look for references that its files share: the store's
// growth within the memory budget, and the rules that keep candidates,
// tables and the names declared in a body (reference_candidates.cc), which
// the look at each line (references_line.cc) calls. The resolution after
// every file is scanned is in references.cc.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core_tally.h"
#include "name_map.h"
#include "references/references.h"
#include "threads/worker_threads.h"

namespace analyser::referencing {

using State = ReferenceLineState;

// A name against a word known at compile time, length first.
template <size_t N>
inline bool is(std::string_view name, const char (&word)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), word, N - 1) == 0;
}

// Grows a vector or string by one step, within the memory budget: the
// candidates are not counted as entries, so a large step (past a look's
// worth of bytes) is held to the process's resident size first.
template <typename Container>
void make_room(Container& c, size_t more, size_t element_bytes) {
  if (c.size() + more <= c.capacity()) return;
  size_t wanted = (c.capacity() + more) * 2;
  int64_t bytes = static_cast<int64_t>(wanted * element_bytes);
  if (bytes > RESIDENT_LOOK_BYTES && !core_allows_block(0, bytes)) out_of_memory();
  try {
    c.reserve(wanted);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

// Room for `more` elements past the size, exactly, within the budget as
// make_room's.
template <typename Container>
void make_exact_room(Container& c, size_t more, size_t element_bytes) {
  if (c.size() + more <= c.capacity()) return;
  int64_t bytes = static_cast<int64_t>((c.size() + more) * element_bytes);
  if (bytes > RESIDENT_LOOK_BYTES && !core_allows_block(0, bytes)) out_of_memory();
  try {
    c.reserve(c.size() + more);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

// The fewest items a piece of the side-by-side work of the resolution
// holds (set_reference_piece_items).
inline size_t piece_items = 16384;

// Calls f(from, to) over pieces of [0, count), side by side on the run's
// processors when there are enough items to pay for it. `f` only reads
// what is shared and stops nothing: it allocates nothing, or catches what
// its allocations throw.
template <class F>
void in_ranges(size_t count, F&& f) {
  size_t pieces = std::min<size_t>(MAX_PIECES, static_cast<size_t>(usable_processors()) * 4);
  pieces = std::min(pieces, count / piece_items);
  if (pieces < 2) {
    f(size_t{0}, count);
    return;
  }
  auto work = [&](int piece, int) {
    f(count * static_cast<size_t>(piece) / pieces, count * static_cast<size_t>(piece + 1) / pieces);
  };
  run_pieces(static_cast<int>(pieces), work);
}

// Keeps a name met in a body as a candidate, its place after `after`.
void add_candidate(ReferenceStore& store, std::string_view name, int32_t line, TreeEntry* after);

// A use of a macro with its arguments from `open` (its "(") when they close
// on the line; after `after` in the Physical Tree.
void note_macro_use(ReferenceStore& store, std::string_view name, const char* open, int32_t line,
                    TreeEntry* after, bool file_scope);

// Before the references are resolved: each file-scope use of a macro that
// generates functions (their names pasted from its arguments) gives those
// functions, with the calls and references of the replacement text, at the
// use's place; each use in a body of a macro that pastes gives references
// to the names it pastes together (token_pasting.cc). `defined` holds the
// tree's definitions by name; the definitions made go to `generated`.
void expand_macro_uses(ReferenceStore& store, TreeLists& lists,
                       const NameMap<const TreeEntry*>& defined,
                       std::vector<const TreeEntry*>& generated);

// Adds a name to the initializer being read (its text to the store's).
void add_table_name(ReferenceStore& store, std::string_view name);

// The end of a statement at file scope: an initializer that named
// something becomes a table.
void end_statement(ReferenceStore& store);

// A "{" at brace depth 0 opens a body after a parameter list (or after a
// K&R head's declarations, where nothing is left since their ";"), an
// initializer after "=", and a declaration (struct, enum, ...) otherwise.
State::Region region_of_brace(const State& st);

// Keywords after which an expression, not a declarator, follows.
inline bool expression_keyword(std::string_view n) {
  switch (n.size()) {
    case 2:
      return is(n, "do");
    case 4:
      return is(n, "else") || is(n, "case") || is(n, "goto");
    case 5:
      return is(n, "throw");
    case 6:
      return is(n, "return") || is(n, "sizeof") || is(n, "delete");
    case 8:
      return is(n, "_Alignof");
    case 9:
      return is(n, "co_return") || is(n, "co_yield");
    default:
      return false;
  }
}

// Words that start a statement or a declaration and never name a function.
inline bool statement_word(std::string_view n) {
  switch (n.size()) {
    case 2:
      return is(n, "if");
    case 3:
      return is(n, "int") || is(n, "for");
    case 4:
      return is(n, "char") || is(n, "long") || is(n, "void") || is(n, "enum") || is(n, "auto") ||
             is(n, "NULL");
    case 5:
      return is(n, "const") || is(n, "short") || is(n, "float") || is(n, "while") ||
             is(n, "break") || is(n, "union");
    case 6:
      return is(n, "static") || is(n, "struct") || is(n, "double") || is(n, "signed") ||
             is(n, "switch") || is(n, "extern") || is(n, "inline");
    case 7:
      return is(n, "default") || is(n, "typedef");
    case 8:
      return is(n, "unsigned") || is(n, "register") || is(n, "volatile") || is(n, "continue");
    default:
      return false;
  }
}

// The names declared in the body being read and in its head (parameters):
// a use of one of them is that variable, whatever else bears its name.
// `depth` is the brace depth of the declaration (0 for a parameter): the
// name is forgotten when its block closes (forget_locals_below).
void add_local(State& st, std::string_view name, int32_t depth = 0);
void forget_locals(State& st);
void forget_locals_below(State& st, int32_t depth);

// A name's length and first seven bytes in one number: most names that
// differ differ there, so a search compares numbers first.
inline uint64_t name_key(std::string_view name) {
  uint64_t key = static_cast<uint64_t>(name.size() < 255 ? name.size() : 255) << 56;
  size_t n = name.size() < 7 ? name.size() : 7;
  for (size_t b = 0; b < n; ++b)
    key |= static_cast<uint64_t>(static_cast<uint8_t>(name[b])) << (8 * b);
  return key;
}

// True when `name` is declared in the body being read or its head.
inline bool is_local(const State& st, std::string_view name) {
  uint64_t key = name_key(name);
  for (size_t n = 0; n < st.local_keys.size(); ++n)
    if (st.local_keys[n] == key && (name.size() <= 7 || st.locals[n] == name)) return true;
  return false;
}

// True when `name` is a parameter of the macro whose body is read.
bool is_parameter(const State& st, std::string_view name);

}  // namespace analyser::referencing
