// Buffered text input of the line counter: CR LF turned into one newline,
// byte 26 ending the text and bytes of 128 or more turned into blanks. The
// bytes are read in blocks of 32 KB into a buffer of 64 KB, so that a file
// takes few reads, each block counted while it is still in the cache. A
// large regular file is read ahead instead, where that pays: by up to two
// threads of its own taking turns, into slots of 256 KB, so that the
// kernel's copying of the file goes on while the counter counts what came
// before; the counter takes one slot after the other, the bytes it still
// holds copied in front of the next. That pays only from a few tens of
// megabytes on: below, starting and waking the threads costs more than the
// copying they take off the counter (measured on 1 to 200 MB: 1.3 times
// slower at 10 MB, 8% faster at 50 MB; a mapping of the file was slower
// than reading it, as putting its pages in place costs about as much as
// copying them). A match may be of any length: one that needs more bytes
// than these buffers hold (a string continued over many lines, a line of
// megabytes) makes the bytes held grow into a buffer of their own, given up
// again once the match is passed. The text comes from a file descriptor or
// from bytes in memory; each block is translated where it was read.
#pragma once
#include <cstddef>
#include <cstdint>

namespace srclines {

// The bytes a slot keeps room for in front of its own, for those held
// from the slot before; a match longer than this (rare) is held in a
// growing buffer instead. Also how far the fast gear looks for the end of a
// line comment before handing it to the rules.
inline constexpr size_t USUAL_MATCH = 16384;
inline constexpr size_t READ_BLOCK = 32768;
inline constexpr size_t BUFFER_SIZE = 65536;
// Bytes after the buffer where a scanner may write zeros past the end of
// the text, to read whole blocks up to it; never text.
inline constexpr size_t BUFFER_SLACK = 128;
// A regular file of at least READ_AHEAD_FROM bytes is read ahead, where
// the process may run on two processors or more, in slots of
// READ_AHEAD_SLOT bytes; before each slot's bytes there is room for the
// USUAL_MATCH bytes held from the slot before (with a CR held back).
inline constexpr size_t READ_AHEAD_FROM = size_t{32} << 20;
inline constexpr size_t READ_AHEAD_SLOT = 1 << 18;

struct ReadAhead;

struct TextInput {
  int fd = -1;           // the descriptor read, or -1 for bytes in memory
  bool regular = false;  // fd is a regular file: a short read is its end
  const unsigned char* bytes = nullptr;
  size_t bytes_left = 0;
  // The bytes held, in `own` or in a slot read ahead; moves
  // whenever more bytes are asked for.
  unsigned char* buffer = own;
  ReadAhead* ahead = nullptr;  // the reading threads, while they read
  alignas(64) unsigned char own[BUFFER_SIZE + BUFFER_SLACK];
  // A buffer of `grown_size` bytes (and BUFFER_SLACK after them) for a
  // match longer than `own` or a slot holds; freed at the text's end.
  unsigned char* grown = nullptr;
  size_t grown_size = 0;
  size_t pos = 0;  // next byte to scan
  size_t end = 0;  // bytes held
  bool eof = false;
  bool pending_cr = false;     // a CR ended the last block; its LF may follow
  bool failed = false;         // a read error ended the text (`error` says why)
  int error = 0;               // errno of the failure
  bool out_of_memory = false;  // a long match found no memory; ends the text
  // No newline follows in the rest of the text: a rule that needs the
  // rest of a line cannot match again, which saves looking to the end of
  // the text at each of them.
  bool no_more_newlines = false;
};

// When regular files are read ahead: where it pays (the default: from
// READ_AHEAD_FROM bytes on, by up to two readers, one fewer than the
// processors the process may run on), always (by two, for tests) or never
// (for measurements).
enum class ReadAheadRule : uint8_t { WHERE_IT_PAYS, ALWAYS, NEVER };
void use_read_ahead(ReadAheadRule rule);

// Starts reading descriptor `fd` from its current offset; `regular` when it
// is a regular file, which is then read ahead by threads as the rule in
// force says (where no threads can be had, it is read as any other).
// Cannot fail. Each text
// started is ended by end_input.
void start_input(TextInput& in, int fd, bool regular = false);

// Starts reading the `size` bytes at `data` as a text. Cannot fail.
void start_input(TextInput& in, const unsigned char* data, size_t size);

// Makes at least `count` bytes from `pos` available, unless the text ends
// first; true when they are. May move the held bytes (to the buffer's
// front, or to a larger buffer). A read error sets `failed` and ends the
// text; so does memory that cannot be had for the bytes, with
// `out_of_memory`.
bool have_bytes(TextInput& in, size_t count);

// Ends the text: stops and waits for the reading threads, if any. The held
// bytes are gone. Cannot fail.
void end_input(TextInput& in);

}  // namespace srclines
