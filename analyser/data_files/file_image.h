// A data file as the writer lays it out in memory before it goes to disk
// in one write: its bytes, and where the checksum goes in them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "data_files/format.h"
#include "fatal.h"
#include "source_set.h"
#include "trees.h"

namespace analyser::data_files {

// The file is up to two parts, then as many more pieces, one after the
// other.
inline constexpr int IMAGE_PARTS = 2;

struct FileImage {
  std::unique_ptr<unsigned char[]> part[IMAGE_PARTS];
  size_t size[IMAGE_PARTS] = {};
  std::vector<std::vector<unsigned char>> more;
  size_t checksum_at = 0;  // in the first part, of the four bytes the checksum fills
  bool has_checksum = false;
};

// Room for `size` bytes as part `k`, not cleared; false when memory
// cannot be had.
inline bool make_part(FileImage& image, int k, size_t size) {
  image.part[k].reset(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
  image.size[k] = size;
  return image.part[k] != nullptr;
}

// Lays N and the name slots of `set`, `width` bytes each, at `p`; returns
// how many bytes they take.
size_t put_name_slots(unsigned char* p, const SourceSet& set, size_t width);

// What the writer stores of a tree besides its records: the file's flags
// (FILE_SOURCE_FACTS among them when the digest goes in) and the digest.
struct FileFlags {
  unsigned char flags = 0;
  uint32_t source_facts = 0;
};

// The whole physical data file of `lists` in the compact form (compact.h),
// its checksum still to be filled; `fits` false when the tree does not fit
// that form's fields (and nothing else was done). A stop for memory comes
// back as the status.
[[nodiscard]] Status compact_image(const TreeLists& lists, const SourceSet& set,
                                   const FileFlags& file, FileImage& image, bool& fits);

// Reserves the file's blocks for the `size` bytes from `at` before they
// are written, which costs the file system less than finding them page by
// page as they are; the size the file shows is left as it is. Where the
// file system cannot, nothing is done: the write finds its own room (or
// reports that there is none).
void reserve_room(int fd, int64_t at, size_t size);

// Writes the file of the tree from `head` to `fd` in the record-per-name
// layout, checksum and all; `error` is the errno of a failed write (0
// when all went). A stop for memory comes back as the status.
[[nodiscard]] Status write_parts_layout(int fd, WhichTree tree, const TreeEntry* head,
                                        const SourceSet& set, const FileFlags& file, int& error);

}  // namespace analyser::data_files
