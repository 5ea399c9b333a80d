// The checksum a data file carries in its first record: two running sums
// of 8-byte little-endian words, the second summing the first (so a word
// changed, lost or moved shows in one of them), seeded by the kind of
// file; the length is mixed in at the end. Two additions per word keep the
// check at memory speed, and the sums are linear, so shares of a file
// summed apart from zero add up to the sums of the whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data_files/format.h"

namespace analyser::data_files {

struct FileHash {
  uint64_t a = 0;
  uint64_t b = 0;
  unsigned char pending[8];
  size_t filled = 0;
  uint64_t length = 0;
};

// Starts `f` afresh for a file of the kind `tree`.
void hash_start(FileHash& f, WhichTree tree);

// Feeds the next `n` bytes at `p`.
void hash_feed(FileHash& f, const unsigned char* p, size_t n);

// The checksum of all that was fed.
uint32_t hash_finish(FileHash& f);

// Feeds [from, to) to `hash` with the bytes of the four-byte checksum
// field at `field` (when given) counted as zero.
void feed_range(FileHash& hash, const unsigned char* from, const unsigned char* to,
                const unsigned char* field);

// Adds a share's sums, taken from zero over n whole words, to the sums
// `into` had before those words: the second sum gains n times the first.
void add_share(FileHash& into, const FileHash& share);

}  // namespace analyser::data_files
