// The physical (".dtp") and logical (".dtl") data files: the SourceSet
// names and one tree each, stored so that a later run on unchanged sources
// can reload the trees instead of analysing. What the rest of the program
// calls; the stages live under data_files/: the layout and record codec
// (format), the checksum, the mapped file, the writer, the checker, the
// reader's name cache and the readers.
#pragma once
#include "data_files/format.h"
#include "fatal.h"
#include "trees/index_table.h"
#include "source_set.h"
#include "trees.h"

namespace analyser {

// Writes one data file through a temporary file renamed into place; a
// failure gives back the stop with the tree's create message (the caller
// ends the run with it or reads it) and leaves no file: that one, nor
// `partner` (the other data file of the pair) when given; the
// message names the file and the system's reason. The digest of the
// sources' facts is that of `lists.source_facts` (none when they are not
// all known). When `stamp` is given it becomes the file's modification
// time. Leftover
// temporary files of earlier runs that no longer live are removed.
[[nodiscard]] Status write_data_file(const char* file_name, WhichTree tree, const TreeLists& lists,
                                     const SourceSet& set, const char* partner = nullptr,
                                     const Stamp* stamp = nullptr);

// Builds the Physical Tree from the file, linked both ways, and replaces
// the SourceSet names; adds the entries to the CoreTally. With `checked`
// (what data_file_is_sound said of this file) it builds from the mapping
// that was checked and lets go of it, checking the records first when only
// the head was (data_file_head_is_sound); without, it maps and checks first.
// Large files are built by several workers at once, into one block of
// entries in file order. With `definitions` the definitions are hashed by
// name in the same pass. Gives back the stop when the file does not open
// (naming it and the reason), or turns out damaged, or the memory budget
// cannot hold the tree, or the hash cannot be made: the caller reads it or
// ends the run with it (end_with).
[[nodiscard]] Status read_physical_data_file(const char* file_name, TreeLists& lists,
                                             SourceSet& set, StoredFacts* checked = nullptr,
                                             DefinitionHash* definitions = nullptr);

// Builds the Logical Tree the same way; names of defined functions are
// shared with the reloaded Physical Tree through the definitions (hashed,
// or an index table), every other name gets one copy, which each worker
// asks for once (with an empty hash, before the Physical Tree is built,
// every name does). Gives back its stops as read_physical_data_file does.
[[nodiscard]] Status read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                                            const DefinitionHash& definitions,
                                            StoredFacts* checked = nullptr);
[[nodiscard]] Status read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                                            const IndexTable& table,
                                            StoredFacts* checked = nullptr);

// True when the file is a whole, well-formed data file of the given kind:
// every record's structure, and its checksum when it carries the tag.
// Fills `facts`, keeping the file mapped in them for the reader. One pass
// over the file, split among workers when it is large; never blocks
// (anything but a regular file is not sound).
bool data_file_is_sound(const char* file_name, WhichTree tree, StoredFacts& facts);

// The same for the file's head alone (its name list and first records:
// the switches, the first name and the sources' digest), which is all a
// reload decides by: cheap for any size of file. Its records and checksum
// are checked by the reader given these facts, before it builds.
bool data_file_head_is_sound(const char* file_name, StoredFacts& facts);

}  // namespace analyser
