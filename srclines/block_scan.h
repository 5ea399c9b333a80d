// The fast gear of the counter: whole blocks of 64 bytes at a time, in the
// gear chosen with use_block_gear.
#pragma once
#include <cstddef>

#include "counting_rules.h"

namespace srclines {

// Bytes tested at once.
constexpr size_t BLOCK = 64;
// Bytes held after a block for the rules that look past its end.
constexpr size_t LOOKAHEAD = 16;
constexpr size_t BLOCK_NEED = BLOCK + LOOKAHEAD;
static_assert(BLOCK_NEED <= BUFFER_SLACK, "the tail's blocks fit after the text");

// Scans whole blocks from the input's position while a block and its
// lookahead are held, then returns; also returns after handing one match to
// the slow gear (which may have moved the held bytes). For the `tail` of the
// text, zeros written after its end stand in for the bytes a block lacks.
// Never fails.
void scan_blocks(Scan& s, bool tail);

}  // namespace srclines
