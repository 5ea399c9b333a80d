// The compact body of a physical data file written by a run with /MANY:
// the records in blocks of COMPACT_BLOCK, each block storing every
// distinct name of its records once, and one fixed-size record per entry
// that refers to its name by its number in the block; so the file is
// less than half the size of the record-per-name layout (names repeat
// mostly close together, within a file and its neighbours), and a reader
// can build any stretch of the tree, or all of it split among workers,
// from its offsets and its blocks' names alone.
//
// The file begins as every data file of a /MANY run does: N, the wide
// name slots, and the first entry's record in the record-per-name layout,
// whose spare bytes carry the full line, the marks, the file's flags and
// the checksum of the whole file; only its tag is "VC" (COMPACT_TAG_SECOND)
// instead of "VL", which says that the compact body follows. Then, from the
// next multiple of 8 bytes (zero bytes between), all numbers
// little-endian:
//   header, COMPACT_HEADER bytes: records R, blocks B (R / COMPACT_BLOCK
//     rounded up), file runs F, the sources' digest (0 without
//     FILE_SOURCE_FACTS), the DEFN records, all 32-bit; 4 zero bytes; the
//     name bytes of every record (each name's length and zero byte, the
//     sum over the records), 64-bit;
//   F file runs of 8 bytes: how many records in a row (32-bit, at least 1)
//     belong to the file index (16-bit) that follows; 2 zero bytes;
//   B blocks of COMPACT_BLOCK_ENTRY bytes: the block's names K and their
//     text bytes T (32-bit each), and where its names begin in the file
//     (64-bit);
//   R records of COMPACT_RECORD bytes, every entry of the tree in list
//     order, the first included, block b holding records b * COMPACT_BLOCK
//     on: name number (32-bit, below its block's K), line (32-bit), tally
//     (16-bit), kind in the low 4 bits and the MARK_ bits above them
//     (8-bit), level (8-bit, signed);
//   the names of each block in turn: K + 1 name starts (32-bit), where
//     each name begins in the block's text, then T; T bytes of text, each
//     name and a zero byte. A block's names are numbered in the order its
//     records first name them.
// The file ends there. A tree that does not fit these fields (a level
// outside -128 to 127, more records than 31 bits count) is written in the
// record-per-name layout instead.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data_files/format.h"

namespace analyser {

inline constexpr size_t COMPACT_HEADER = 32;
inline constexpr size_t COMPACT_RECORD = 12;
inline constexpr size_t COMPACT_FILE_RUN = 8;
inline constexpr size_t COMPACT_BLOCK_ENTRY = 16;
inline constexpr size_t COMPACT_BLOCK = 1 << 16;

namespace data_files {

// Where the parts of a compact body lie in its file, as the header tells.
struct CompactBody {
  size_t header = 0;  // offset of the header
  uint32_t records = 0;
  uint32_t blocks = 0;
  uint32_t file_runs = 0;
  uint32_t source_facts = 0;
  uint32_t definitions = 0;
  uint64_t record_name_bytes = 0;
  size_t runs_at = 0;     // the file runs
  size_t blocks_at = 0;   // the blocks' entries
  size_t records_at = 0;  // the records
  size_t names_at = 0;    // the first block's names
};

// One block's names as its entry tells.
struct CompactBlock {
  uint32_t names = 0;
  uint32_t text_bytes = 0;
  size_t starts_at = 0;  // its name starts
  size_t text_at = 0;    // its text
  size_t end = 0;        // where the next block's names begin
};

inline CompactBlock compact_block(const unsigned char* bytes, const CompactBody& body, uint32_t b) {
  const unsigned char* entry = bytes + body.blocks_at + COMPACT_BLOCK_ENTRY * b;
  CompactBlock block;
  block.names = static_cast<uint32_t>(get32(entry));
  block.text_bytes = static_cast<uint32_t>(get32(entry + 4));
  block.starts_at = static_cast<size_t>(load64(entry + 8));
  block.text_at = block.starts_at + 4 * (size_t{block.names} + 1);
  block.end = block.text_at + block.text_bytes;
  return block;
}

// Where the body of a file whose first record ends at `first_end` begins.
inline size_t compact_header_at(size_t first_end) { return (first_end + 7) & ~size_t{7}; }

// The parts' offsets from the header's counts; false when they do not fit
// in `size` bytes, or the last block's names do not end the file (each
// block's names are checked apart).
bool lay_out_compact(const unsigned char* bytes, size_t size, size_t header, CompactBody& body);

// One compact record's fields.
struct CompactRecord {
  uint32_t name;
  int32_t line;
  int16_t tally;
  int16_t kind;
  unsigned char marks;
  int16_t level;
};

inline CompactRecord decode_compact(const unsigned char* r) {
  CompactRecord c;
  c.name = static_cast<uint32_t>(get32(r));
  c.line = get32(r + 4);
  c.tally = get16(r + 8);
  c.kind = static_cast<int16_t>(r[10] & 0x0f);
  c.marks = static_cast<unsigned char>(r[10] >> 4);
  c.level = static_cast<int8_t>(r[11]);
  return c;
}

inline void encode_compact(unsigned char* r, uint32_t name, const TreeEntry* e) {
  put_le32(r, name);
  put_le32(r + 4, static_cast<uint32_t>(e->line));
  put_le16(r + 8, static_cast<uint16_t>(e->tally));
  r[10] = static_cast<unsigned char>(e->kind | (entry_marks(e) << 4));
  r[11] = static_cast<unsigned char>(static_cast<int8_t>(e->level));
}

}  // namespace data_files

}  // namespace analyser
