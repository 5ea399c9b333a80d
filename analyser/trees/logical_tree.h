// The Logical Tree: main() at call level 0 and, level by level, a copy of
// the body of every called function under each call of it. A call that
// closes a recursion becomes RECUR and is not expanded again.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "trees/index_table.h"
#include "fatal.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

// The deepest call level a node can have (levels are 16-bit).
inline constexpr int16_t MAX_CALL_LEVEL = INT16_MAX;

// The stop when a call chain would go deeper than MAX_CALL_LEVEL.
inline constexpr const char* CHAIN_TOO_DEEP_MESSAGE =
    "\nA call chain is deeper than 32767 levels: the Logical Tree cannot "
    "hold it\n";

// Added after the memory message when an expansion without /BRIEF runs
// out of the budget.
inline constexpr const char* TOO_LARGE_HINT =
    "  The call tree is too large to expand in full; run again with /BRIEF.\n";

// Added instead when recursion checking is off (/NORECUR): a recursive
// call then expands until memory runs out, whatever the size of the tree.
inline constexpr const char* NO_RECURSION_CHECK_HINT =
    "  Recursion checking is off (/NORECUR): a recursive call expands without end.\n";

// Builds the Logical Tree from the Physical Tree and writes the progress
// lines on `report` (none when null); returns the name of the source file
// that holds main(), or the definition of set.root when it names one (the
// first in Physical Tree order). Every node's level comes out positive,
// RECUR nodes' as well. A Physical Tree entry that closes a recursion
// becomes RECUR for good; every entry's level becomes its physical_level
// and every node is linked back to the one before it. Adds every
// node to the CoreTally. With set.brief a function's body is copied only under
// its first expanded node (the shallowest, leftmost at that level); its
// later nodes stay leaves marked body_elsewhere. Stops the program when
// the Physical Tree is empty ("Not a valid C file"), the root is not defined,
// memory runs out (without /BRIEF followed by TOO_LARGE_HINT, or by
// NO_RECURSION_CHECK_HINT without the recursion check), or a chain
// would go deeper than MAX_CALL_LEVEL.
std::string build_logical_tree(TreeLists& lists, const SourceSet& set, bool recursion_check,
                               std::FILE* report);

// The stop when the root is not defined: "Unable to find main()", or the
// function /ROOT= names in place of main (and its file, when named).
Status root_not_found_status(const SourceSet& set);
[[noreturn]] void report_root_not_found(const SourceSet& set);

}  // namespace analyser
