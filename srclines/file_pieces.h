// A large file counted in pieces at once, one thread each: every piece but
// the first is counted from the state that most line starts are in (normal
// text), and the pieces are then put together in order, each taken as it
// was counted only where the piece before it ended in that very state and
// no match of that piece could have run on into it; any other piece is
// counted again from the state the pieces before it ended in. The counts
// are thus always those of one count of the whole file.
#pragma once
#include <cstddef>

#include "line_counter.h"
#include "text_input.h"

namespace srclines {

// Counts the text that `input` was started on to its end, then ends it.
ScanOutcome count_input(TextInput& input, ScannerState& state, Counters& counters);

// Counts regular file `fd` from its current offset in pieces, where the
// rule in force (use_pieces) says so; `whole` is the input to count with
// on this thread. False when the file is to be counted whole instead (it
// was then not read, and its offset is where it was). Never stops the
// program.
bool count_in_pieces(int fd, ScannerState& state, Counters& counters, ScanOutcome& outcome,
                     TextInput& whole);

}  // namespace srclines
