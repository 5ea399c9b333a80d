// Buffered text input of the line counter: CR LF turned into one newline,
// byte 26 ending the text and bytes of 128 or more turned into blanks. The
// bytes are read in blocks of 32 KB into a buffer of 64 KB, so that a file
// takes few reads, each block counted while it is still in the cache. A
// text may also be one piece of a file, read at its own offsets, so that
// several threads count the pieces of one large file at once. A match may
// be of any length: one that needs more bytes than the buffer holds (a
// string continued over many lines, a line of megabytes) makes the bytes
// held grow into a buffer of their own, given up again once the match is
// passed. The text comes from a file descriptor or from bytes in memory;
// each block is translated where it was read.
#pragma once
#include <cstddef>
#include <cstdint>

namespace srclines {

// How far the fast gear looks for the end of a line comment before
// handing it to the rules.
inline constexpr size_t USUAL_MATCH = 16384;
inline constexpr size_t READ_BLOCK = 32768;
inline constexpr size_t BUFFER_SIZE = 65536;
// Bytes after the buffer where a scanner may write zeros past the end of
// the text, to read whole blocks up to it; never text.
inline constexpr size_t BUFFER_SLACK = 128;

struct TextInput {
  int fd = -1;           // the descriptor read, or -1 for bytes in memory
  bool regular = false;  // fd is a regular file: a short read is its end
  const unsigned char* bytes = nullptr;
  size_t bytes_left = 0;
  // A piece of a file: read at `offset` on (with pread), up to `limit`
  // when that is not -1.
  bool piece = false;
  int64_t offset = 0, limit = -1;
  // The bytes held, in `own` or `grown`; moves whenever more bytes are
  // asked for.
  unsigned char* buffer = own;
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
  // A rule asked for a byte past the text's end: had the text gone on
  // (a piece with more of the file after it), its match might have been
  // another.
  bool looked_past_end = false;
  bool ended_by_26 = false;  // byte 26 ended the text
};

// Starts reading descriptor `fd` from its current offset; `regular` when it
// is a regular file (a short read is then its end). Cannot fail. Each text
// started is ended by end_input.
void start_input(TextInput& in, int fd, bool regular = false);

// Starts reading the bytes of regular file `fd` from offset `from` up to
// `to` (or to the file's end when `to` is -1) as a text, without moving
// the descriptor's offset; the text may be counted while other pieces of
// the same descriptor are. Cannot fail.
void start_piece(TextInput& in, int fd, int64_t from, int64_t to);

// Starts reading the `size` bytes at `data` as a text. Cannot fail.
void start_input(TextInput& in, const unsigned char* data, size_t size);

// Makes at least `count` bytes from `pos` available, unless the text ends
// first; true when they are. May move the held bytes (to the buffer's
// front, or to a larger buffer). A read error sets `failed` and ends the
// text; so does memory that cannot be had for the bytes, with
// `out_of_memory`.
bool have_bytes(TextInput& in, size_t count);

// Ends the text: the held bytes are gone. Cannot fail.
void end_input(TextInput& in);

}  // namespace srclines
