// A data file mapped into memory for reading, and the letting go of its
// pages as workers pass them, so that a large file's pages never sit in
// the resident size beside the whole tree built from them.
#pragma once
#include <cstddef>
#include <memory>

#include "data_files/format.h"

namespace analyser {

// A data file mapped into memory for reading; unmapped when it goes.
struct MappedFile {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  void* map = nullptr;
  bool drop_as_read = false;  // large enough for its pages to matter
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
};

namespace data_files {

// How many bytes go at least in one letting go of pages.
inline constexpr size_t DROP_STEP = 1 << 20;

// The file as a new mapping; null when it is not a regular file that can
// be opened and mapped (errno says why). Stops the program when memory for
// the record of it cannot be had.
std::shared_ptr<MappedFile> map_file(const char* file_name);

// Lets go of the mapped pages a worker has passed, from `dropped` up to
// the page `upto` lies in, once at least `at_least` bytes can go: the
// file's pages would otherwise count in the resident size that the memory
// budget holds, beside the tree built from them. A page another worker
// still reads is simply read in again.
void drop_read_pages(const MappedFile& m, const unsigned char* upto, size_t& dropped,
                     size_t at_least = DROP_STEP);

// Lets go of every page of the file, when it is large enough for that.
void drop_all_pages(const MappedFile& m);

// Where a worker starting at `offset` may begin dropping: its first whole
// page.
size_t first_drop(size_t offset);

}  // namespace data_files

}  // namespace analyser
