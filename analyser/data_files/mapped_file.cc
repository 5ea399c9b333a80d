// Mapping a data file for reading, and dropping the pages already read.
#include "data_files/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core_tally.h"
#include "fatal.h"
#include "source/regular_files.h"

namespace analyser {

MappedFile::~MappedFile() {
  if (map != nullptr) ::munmap(map, size);
}

namespace data_files {

namespace {

// A file's mapped pages are let go of as they are read only past this
// size: below it they are a few megabytes beside a tree that is no larger,
// far from the memory budget, and reading them twice would cost more.
constexpr size_t DROP_FROM_BYTES = 16 << 20;

size_t page_bytes() {
  static const size_t bytes = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return bytes;
}

}  // namespace

std::shared_ptr<MappedFile> map_file(const char* file_name) {
  std::shared_ptr<MappedFile> m;
  try {
    m = std::make_shared<MappedFile>();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  int fd = open_regular(file_name);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  m->size = static_cast<size_t>(st.st_size);
  if (m->size > 0) {
    void* p = ::mmap(nullptr, m->size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      int error = errno;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    m->map = p;
    m->bytes = static_cast<const unsigned char*>(p);
    m->drop_as_read = m->size >= DROP_FROM_BYTES;
    ::madvise(p, m->size, MADV_WILLNEED);
  }
  ::close(fd);
  return m;
}

void drop_read_pages(const MappedFile& m, const unsigned char* upto, size_t& dropped,
                     size_t at_least) {
  if (!m.drop_as_read) return;
  size_t done = static_cast<size_t>(upto - m.bytes) / page_bytes() * page_bytes();
  if (done <= dropped || done - dropped < at_least) return;
  ::madvise(static_cast<unsigned char*>(m.map) + dropped, done - dropped, MADV_DONTNEED);
  dropped = done;
}

void drop_all_pages(const MappedFile& m) {
  if (m.drop_as_read) ::madvise(m.map, m.size, MADV_DONTNEED);
}

size_t first_drop(size_t offset) {
  return (offset + page_bytes() - 1) / page_bytes() * page_bytes();
}

}  // namespace data_files

}  // namespace analyser
