// The layout of the physical (".dtp") and logical (".dtl") data files, the
// codec of their numbers and records, and what a checked file told about
// itself.
//
// Layout, all numbers signed 16-bit little-endian:
//   N; N name slots of 40 bytes (name, zero bytes);
//   then per entry: L; the name and a zero byte (L + 1 bytes);
//   level, kind, line, tally, file index; 12 spare bytes.
// The line field holds the low 16 bits of the line number. This writer
// fills the spare bytes of every record with the tag "VL", the full line
// number (32-bit) and the entry's marks; those of the first record also
// carry the file's flags (the switches of the run that wrote it) and a
// checksum of the whole file seeded with its kind, so a cut, a change or
// the other kind of file shows. Readers take the full number only where
// the tag is present, and check files without the tag by their structure
// alone, so files written elsewhere keep their meaning.
//
// A run with /MANY writes N up to 32,767 and slots as wide as its longest
// name and zero byte need, every byte after a name zero: the width is the
// distance from the first name to the second (to the first record when
// N is 1), which the first record confirms with FILE_MANY. Such files are
// this program's alone.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source_set.h"
#include "trees.h"

namespace analyser {

enum class WhichTree { PHYSICAL, LOGICAL };

inline constexpr int RECORD_BYTES = ENTRY_RECORD_BYTES;

// Offsets within the 22-byte record of what the spare bytes carry.
inline constexpr int SPARE_TAG = 10;         // 2 bytes, RECORD_TAG
inline constexpr int SPARE_LINE = 12;        // 4 bytes, the full line number
inline constexpr int SPARE_MARKS = 16;       // 1 byte, MARK_ bits of the entry
inline constexpr int SPARE_FILE_FLAGS = 17;  // first record: FILE_ bits
inline constexpr int SPARE_CHECKSUM = 18;    // first record: 4 bytes
// The first record's spare bytes are all taken, so the digest of the
// sources' sizes and change times (see source_facts.h) goes where the
// second record has room: the bytes that carry the flags and checksum in
// the first.
inline constexpr int SPARE_SOURCE_FACTS = 17;  // second record: 4 bytes
inline constexpr unsigned char RECORD_TAG[2] = {'V', 'L'};
inline constexpr unsigned char COMPACT_TAG_SECOND = 'C';  // "VC": see compact.h
inline constexpr unsigned char MARK_BODY_ELSEWHERE = 1;
inline constexpr unsigned char MARK_MEMBER_CALL = 2;  // CALLS_MEMBER
inline constexpr unsigned char MARK_MACRO_USE = 4;    // CALLS_MACRO
inline constexpr unsigned char FILE_BRIEF = 1;
inline constexpr unsigned char FILE_REFS = 2;                // written by a run with /REFS
inline constexpr unsigned char FILE_NO_RECURSION_CHECK = 4;  // /NORECUR
inline constexpr unsigned char FILE_MANY = 8;           // /MANY: slots as wide as the names need
inline constexpr unsigned char FILE_ROOT = 16;          // /ROOT=: the Logical Tree's first node
inline constexpr unsigned char FILE_SOURCE_FACTS = 32;  // the second record holds the digest
inline constexpr unsigned char FILE_HEADERS = 64;       // /HEADERS: included files read too
inline constexpr unsigned char FILE_ROOT_FILE = 128;    // /ROOT=FILE:NAME: the root's file chosen

// The FILE_ bits of the switches of a run.
unsigned char switch_flags(const SourceSet& set);

// How wide the writer makes the name slots for `set`: NAME_SLOT, or with
// /MANY the longest name and its zero byte.
size_t name_slot_width(const SourceSet& set);

// A stretch of a file's records, in file order, that one worker builds:
// where its first record begins (from the file's start), how many records
// it holds, how many bytes their names take with their zero bytes, and
// how many are definitions: what to set aside for it beforehand, so that
// the workers allocate nothing.
struct RecordRun {
  size_t start = 0;
  long records = 0;
  size_t name_bytes = 0;
  long definitions = 0;  // DEFN records
};

// A data file mapped into memory, as it was checked.
struct MappedFile;

// What a sound data file told about itself, and the file itself mapped,
// so that the reader builds from what was checked without reading the
// file again.
struct StoredFacts {
  SourceSet names;                  // the stored list, in stored order
  bool tagged = false;              // written by this program (first record tagged)
  bool brief = false;               // written by a run with /BRIEF
  bool refs = false;                // written by a run with /REFS
  bool no_recursion_check = false;  // written by a run with /NORECUR
  bool many = false;                // written by a run with /MANY (wide name slots)
  bool rooted = false;              // written by a run with /ROOT=
  bool rooted_in_file = false;      // ... naming the root's file too
  bool headers = false;             // written by a run with /HEADERS
  std::string first_name;           // the first record's name: the root of a Logical Tree
  bool has_source_facts = false;    // the file stores the sources' digest
  uint32_t source_facts = 0;        // the digest of their sizes and change times
  size_t compact_header = 0;        // where a compact body begins (compact.h); 0: none
  size_t first_record = 0;          // where the records begin
  bool whole = false;               // every record and the checksum checked
  long records = 0;
  // Every record, in order; in a compact file a run's start is the index
  // of its first record.
  std::vector<RecordRun> runs;
  std::shared_ptr<const MappedFile> file;  // null once the reader is done
};

// Reads the name list at the start of a data file held in memory; false
// when it is damaged. `first_record` is where the records begin.
bool read_stored_names(const unsigned char* bytes, size_t size, SourceSet& names,
                       size_t& first_record);

namespace data_files {

inline void put_le16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xff);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

inline void put_le64(unsigned char* p, uint64_t v) {
  put_le32(p, static_cast<uint32_t>(v));
  put_le32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline int16_t get16(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t get32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

inline uint64_t load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Whether any of the `length` bytes at `p` is zero, looked at eight at a
// time; the bytes up to seven past them are read too, so at least that
// many must follow (a record's fields follow its name).
inline bool has_zero_byte(const unsigned char* p, size_t length) {
  constexpr uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
  for (; length >= 8; p += 8, length -= 8) {
    uint64_t w = load64(p);
    if (((w - ONES) & ~w & HIGHS) != 0) return true;
  }
  if (length == 0) return false;
  // The bytes past the name count as not zero.
  uint64_t w = load64(p) | (~uint64_t{0} << (8 * length));
  return ((w - ONES) & ~w & HIGHS) != 0;
}

// The most bytes one record takes: length, name, zero byte, fields.
inline constexpr size_t MAX_RECORD = 2 + MAX_NAME + 1 + RECORD_BYTES;

// The MARK_ bits of an entry, and an entry given them.
inline unsigned char entry_marks(const TreeEntry* e) {
  return static_cast<unsigned char>((e->body_elsewhere ? MARK_BODY_ELSEWHERE : 0) |
                                    (e->target == CALLS_MEMBER ? MARK_MEMBER_CALL : 0) |
                                    (e->target == CALLS_MACRO ? MARK_MACRO_USE : 0));
}

inline void set_marks(TreeEntry* e, unsigned char marks) {
  e->body_elsewhere = (marks & MARK_BODY_ELSEWHERE) != 0;
  e->target = (marks & MARK_MEMBER_CALL) != 0 ? analyser::CALLS_MEMBER
              : (marks & MARK_MACRO_USE) != 0 ? analyser::CALLS_MACRO
                                              : analyser::CALLS_NAMED;
}

// Lays out the record of `e` in `rec` (room for MAX_RECORD bytes), every
// byte of it, with `file_flags` in its spare bytes and the checksum's
// zero; returns its size.
size_t encode_record(unsigned char* rec, const TreeEntry* e, unsigned char file_flags);

// One record as parsed, pointing into the file it was read from.
struct Record {
  const char* name;  // inside the mapped file, zero-terminated there
  int16_t length;
  int16_t fields[5];
  int32_t line;  // the full line number: from the tag, else the field
  bool tagged;
  bool compact;  // tagged as the first record of a compact file
  const unsigned char* body;
};

enum class Next { RECORD, END, DAMAGED };

// How closely read_record looks at a record: every rule of the layout, or,
// for a file the checker has found sound, only what keeps reading it safe
// (the record within the file, its name ended by a zero byte, a kind and a
// file index in range): the bytes inside a name were looked at then.
enum class Scrutiny { WHOLE, CHECKED };

// Parses the record at `p` and moves past it.
template <Scrutiny scrutiny = Scrutiny::WHOLE>
inline Next read_record(const unsigned char*& p, const unsigned char* end, int16_t file_count,
                        Record& rec) {
  if (p == end) return Next::END;
  if (end - p < 2) return Next::DAMAGED;
  rec.length = get16(p);
  // Names are whole up to MAX_NAME in a tagged record; the checks below
  // hold an untagged one to the original layout's limit.
  if (rec.length < 1 || rec.length > MAX_NAME) return Next::DAMAGED;
  size_t need = 2 + static_cast<size_t>(rec.length) + 1 + RECORD_BYTES;
  if (static_cast<size_t>(end - p) < need) return Next::DAMAGED;
  rec.name = reinterpret_cast<const char*>(p + 2);
  if (rec.name[rec.length] != '\0') return Next::DAMAGED;
  if (scrutiny == Scrutiny::WHOLE && has_zero_byte(p + 2, static_cast<size_t>(rec.length)))
    return Next::DAMAGED;
  const unsigned char* body = p + 2 + rec.length + 1;
  rec.body = body;
  for (int i = 0; i < 5; ++i) rec.fields[i] = get16(body + 2 * i);
  rec.line = rec.fields[2];
  // The tag's second byte tells the first record of a compact file too
  // (compact.h): such a record is a tagged one in every other way.
  rec.tagged = body[SPARE_TAG] == RECORD_TAG[0] &&
               (body[SPARE_TAG + 1] == RECORD_TAG[1] || body[SPARE_TAG + 1] == COMPACT_TAG_SECOND);
  rec.compact = rec.tagged && body[SPARE_TAG + 1] == COMPACT_TAG_SECOND;
  if (!rec.tagged && rec.length > UNTAGGED_NAME_LIMIT) return Next::DAMAGED;
  if (rec.tagged) {
    rec.line = get32(body + SPARE_LINE);
    // The two forms of the number must agree.
    if (static_cast<int16_t>(static_cast<uint16_t>(rec.line)) != rec.fields[2])
      return Next::DAMAGED;
  }
  int16_t kind = rec.fields[1], file = rec.fields[4];
  // REF records are this writer's: only tagged records hold them.
  if (kind < PROTO || kind > (rec.tagged ? REF : LABEL)) return Next::DAMAGED;
  if (file < 0 || file >= file_count) return Next::DAMAGED;
  p += need;
  return Next::RECORD;
}

// Gives `e` the fields of `rec` (all but the name and the links).
inline void fill_entry(TreeEntry* e, const Record& rec) {
  e->level = rec.fields[0];
  e->kind = rec.fields[1];
  e->line = rec.line;
  e->tally = rec.fields[3];
  e->file_index = rec.fields[4];
  set_marks(e, rec.tagged ? rec.body[SPARE_MARKS] : 0);
}

}  // namespace data_files

}  // namespace analyser
