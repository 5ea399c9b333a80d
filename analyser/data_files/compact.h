// The compact body of a physical data file written by a run with /MANY:
// every distinct name stored once, and one fixed-size record per entry
// that refers to its name by number, so that the file is about half the
// size of the record-per-name layout and a reader can build any stretch
// of the tree (or all of it, split among workers) straight from its
// offsets.
//
// The file begins as every data file of a /MANY run does: N, the wide
// name slots, and the first entry's record in the record-per-name layout,
// whose spare bytes carry the full line, the marks, the file's flags and
// the checksum of the whole file; only its tag is "VC" (COMPACT_TAG_SECOND)
// instead of "VL", which says that the compact body follows. Then, from the
// next multiple of 8 bytes (zero bytes between), all numbers
// little-endian:
//   header, COMPACT_HEADER bytes: records R, names K, name text bytes T,
//     file runs F, the sources' digest (0 without FILE_SOURCE_FACTS), the
//     DEFN records, all 32-bit; the name bytes of every record (each
//     name's length and zero byte, the sum over the records), 64-bit;
//   F file runs of 8 bytes: how many records in a row (32-bit, at least 1)
//     belong to the file index (16-bit) that follows; 2 zero bytes;
//   R records of COMPACT_RECORD bytes, every entry of the tree in list
//     order, the first included: name number (32-bit, below K), line
//     (32-bit), tally (16-bit), kind in the low 4 bits and the MARK_ bits
//     above them (8-bit), level (8-bit, signed);
//   K + 1 name starts (32-bit): where each name begins in the text, then
//     T; names are numbered in the order the records first name them;
//   T bytes of name text: each name and a zero byte.
// The file ends there. A tree that does not fit these fields (a level
// outside -128 to 127, more records than 32 bits count) is written in the
// record-per-name layout instead.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data_files/format.h"

namespace analyser {

inline constexpr size_t COMPACT_HEADER = 32;
inline constexpr size_t COMPACT_RECORD = 12;
inline constexpr size_t COMPACT_FILE_RUN = 8;

namespace data_files {

// Where the parts of a compact body lie in its file, as the header tells.
struct CompactBody {
  size_t header = 0;  // offset of the header
  uint32_t records = 0;
  uint32_t names = 0;
  uint32_t text_bytes = 0;
  uint32_t file_runs = 0;
  uint32_t source_facts = 0;
  uint32_t definitions = 0;
  uint64_t record_name_bytes = 0;
  size_t runs_at = 0;     // the file runs
  size_t records_at = 0;  // the records
  size_t starts_at = 0;   // the name starts
  size_t text_at = 0;     // the name text
  size_t end = 0;         // the file's size these say
};

// Where the body of a file whose first record ends at `first_end` begins.
inline size_t compact_header_at(size_t first_end) { return (first_end + 7) & ~size_t{7}; }

// The parts' offsets from the header's counts; false when they do not fit
// in `size` bytes exactly.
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
