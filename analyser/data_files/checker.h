// Checking a mapped data file in one pass: every record's structure, and
// the checksum when the file carries this writer's tag.
#pragma once
#include <memory>

#include "data_files/format.h"
#include "data_files/mapped_file.h"

namespace analyser::data_files {

// Checks the head of a mapped file (its name list and first records: the
// switches and the sources' digest), filling `facts` with what they tell
// and keeping the mapping in them; its records and checksum are left for
// check_rest.
bool check_head(const std::shared_ptr<MappedFile>& m, StoredFacts& facts);

// Checks the records and the checksum of a file whose head check_head
// passed, as data_file_is_sound does, and notes its runs for the reader;
// false when it is damaged (the mapping is then let go).
bool check_rest(WhichTree tree, StoredFacts& facts);

// Checks a mapped file as data_file_is_sound does, filling `facts` and
// keeping the mapping in them when it is sound.
bool check_mapped(const std::shared_ptr<MappedFile>& m, WhichTree tree, StoredFacts& facts);

// Checks the compact body (compact.h) of a physical data file whose first
// record `first` ends at `first_end`, and its checksum; fills the records'
// runs and the sources' digest into `facts`.
bool check_compact(const MappedFile& m, WhichTree tree, const Record& first, size_t first_end,
                   StoredFacts& facts);

}  // namespace analyser::data_files
