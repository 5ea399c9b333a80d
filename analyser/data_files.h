// The physical (".dtp") and logical (".dtl") data files: the SourceSet
// names and one tree each, stored so that a later run on unchanged sources
// can reload the trees instead of analysing.
//
// Layout, all numbers signed 16-bit little-endian:
//   N; N name slots of 40 bytes (name, zero bytes);
//   then per entry: L; the name and a zero byte (L + 1 bytes);
//   level, kind, line, tally, file index; 12 spare bytes.
// The line field holds the low 16 bits of the line number. This writer
// fills the spare bytes of every record with the tag "VL", the full line
// number (32-bit) and the entry's marks; those of the first record also
// carry the file's flags and a checksum of the whole file seeded with its
// kind, so a cut, a change or the other kind of file shows. Readers take
// the full number only where the tag is present, and check files without
// the tag by their structure alone, so files written elsewhere keep their
// meaning.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "index_table.h"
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
inline constexpr unsigned char RECORD_TAG[2] = {'V', 'L'};
inline constexpr unsigned char MARK_BODY_ELSEWHERE = 1;
inline constexpr unsigned char FILE_BRIEF = 1;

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
  SourceSet names;       // the stored list, in stored order
  bool tagged = false;   // written by this program (first record tagged)
  bool brief = false;    // written by a run with /BRIEF
  long records = 0;
  std::vector<RecordRun> runs;             // every record, in order
  std::shared_ptr<const MappedFile> file;  // null once the reader is done
};

// Writes one data file through a temporary file renamed into place; a
// failure is fatal with the tree's create message and leaves no file: that
// one, nor `partner` (the other data file of the pair) when given; the
// message names the file and the system's reason. When
// `stamp` is given it becomes the file's modification time. Leftover
// temporary files of earlier runs that no longer live are removed.
void write_data_file(const char* file_name, WhichTree tree,
                     const TreeLists& lists, const SourceSet& set,
                     const char* partner = nullptr,
                     const std::timespec* stamp = nullptr);

// Builds the Physical Tree from the file, linked both ways, and replaces
// the SourceSet names; adds the entries to the CoreTally. With `checked`
// (what data_file_is_sound said of this file) it builds from the mapping
// that was checked and lets go of it; without, it maps and checks first.
// Large files are built by several workers at once, into one block of
// entries in file order. With `definitions` the definitions are hashed by
// name in the same pass. Stops the program when the file does not open
// (naming it and the reason), or turns out damaged, or the memory budget
// cannot hold the tree, or the hash cannot be made.
void read_physical_data_file(const char* file_name, TreeLists& lists,
                             SourceSet& set, StoredFacts* checked = nullptr,
                             DefinitionHash* definitions = nullptr);

// Builds the Logical Tree the same way; names of defined functions are
// shared with the reloaded Physical Tree through the definitions (hashed,
// or an index table), and each worker asks for each distinct undefined
// name once. Stops the program as read_physical_data_file does.
void read_logical_data_file(const char* file_name, TreeLists& lists,
                            SourceSet& set, const DefinitionHash& definitions,
                            StoredFacts* checked = nullptr);
void read_logical_data_file(const char* file_name, TreeLists& lists,
                            SourceSet& set, const IndexTable& table,
                            StoredFacts* checked = nullptr);

// Reads the name list at the start of a data file held in memory; false
// when it is damaged. `first_record` is where the records begin.
bool read_stored_names(const unsigned char* bytes, size_t size,
                       SourceSet& names, size_t& first_record);

// True when the file is a whole, well-formed data file of the given kind:
// every record's structure, and its checksum when it carries the tag.
// Fills `facts`, keeping the file mapped in them for the reader. One pass
// over the file, split among workers when it is large; never blocks
// (anything but a regular file is not sound).
bool data_file_is_sound(const char* file_name, WhichTree tree,
                        StoredFacts& facts);

}  // namespace analyser
