// The physical (".dtp") and logical (".dtl") data files: the SourceSet
// names and one tree each, stored so that a later run on unchanged sources
// can reload the trees instead of analysing.
//
// Layout, all numbers signed 16-bit little-endian:
//   N; N name slots of 40 bytes (name, zero bytes);
//   then per entry: L; the name and a zero byte (L + 1 bytes);
//   level, kind, line, tally, file index; 12 spare bytes.
// The line field holds the low 16 bits of the line number. This writer
// fills the spare bytes as: the tag "VL", then the full line number
// (32-bit); readers take the full number only where the tag is present, so
// files without it keep their meaning.
#pragma once
#include <string>

#include "index_table.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

enum class WhichTree { PHYSICAL, LOGICAL };

inline constexpr int RECORD_BYTES = 22;

// Offsets within the 22-byte record of the tag and of the full line number.
inline constexpr int SPARE_TAG = 10;
inline constexpr int SPARE_LINE = 12;
inline constexpr unsigned char RECORD_TAG[2] = {'V', 'L'};

// Writes one data file through a temporary file renamed into place; a
// failure is fatal with the tree's create message and leaves no file: that
// one, nor `partner` (the other data file of the pair) when given.
void write_data_file(const char* file_name, WhichTree tree,
                     const TreeLists& lists, const SourceSet& set,
                     const char* partner = nullptr);

// Builds the Physical Tree from the file and replaces the SourceSet names;
// adds each entry to the CoreTally. Stops the program when the file does
// not open (naming it and the reason), its name list cannot be read, or
// memory runs out. Reading stops quietly at the first damaged record:
// data_file_is_sound has been asked before.
void read_physical_data_file(const char* file_name, TreeLists& lists,
                             SourceSet& set);

// Builds the Logical Tree; names of defined functions are shared with the
// reloaded Physical Tree through the index table. Stops the program as
// read_physical_data_file does.
void read_logical_data_file(const char* file_name, TreeLists& lists,
                            SourceSet& set, const IndexTable& table);

// True when the file is a whole, well-formed data file; its name list is
// returned in `names` (in stored order).
bool data_file_is_sound(const char* file_name, SourceSet& names);

}  // namespace analyser
