// Writing a data file in the record-per-name layout: one walk of the list
// encodes each record straight into a buffer of a megabyte, which is
// hashed and written whole each time it fills, and used again: so the
// file takes no fresh memory of its size (on a machine where each fresh
// page costs as much as writing several to the file), and the buffer stays
// in cache while it is hashed and written. The checksum goes into the
// first record at the end.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>

#include "core_tally.h"
#include "data_files/checksum.h"
#include "data_files/file_image.h"

namespace analyser::data_files {

namespace {

constexpr size_t BUFFER_BYTES = 1 << 20;

// Writes the `size` bytes at `p` whole; 0, or the errno of the failure.
int write_bytes(int fd, const unsigned char* p, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

Status write_parts_layout(int fd, WhichTree tree, const TreeEntry* head, const SourceSet& set,
                          const FileFlags& file, int& error) {
  error = 0;
  size_t width = name_slot_width(set);
  size_t names_bytes = 2 + width * static_cast<size_t>(set.count);
  // Room for the name slots, or for a buffer's worth and one more record.
  size_t room = std::max(names_bytes, BUFFER_BYTES + MAX_RECORD);
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[room]);
  if (buffer == nullptr) return memory_status();
  unsigned char* out = buffer.get();
  FileHash hash;
  hash_start(hash, tree);
  size_t at = put_name_slots(out, set, width);
  auto flush = [&] {
    hash_feed(hash, out, at);
    if (error == 0) error = write_bytes(fd, out, at);
    at = 0;
  };
  for (const TreeEntry* e = head; e != nullptr; e = e->next) {
    if (at >= BUFFER_BYTES) flush();
    size_t size = encode_record(out + at, e, e == head ? file.flags : 0);
    if (e == head->next && (file.flags & FILE_SOURCE_FACTS) != 0)
      put_le32(out + at + size - RECORD_BYTES + SPARE_SOURCE_FACTS, file.source_facts);
    at += size;
  }
  flush();
  if (error != 0 || head == nullptr) return {};
  unsigned char sum[4];
  put_le32(sum, hash_finish(hash));
  off_t field = static_cast<off_t>(names_bytes + 2 + std::strlen(head->name) + 1 + SPARE_CHECKSUM);
  if (::pwrite(fd, sum, 4, field) != 4) error = errno;
  return {};
}

}  // namespace analyser::data_files
