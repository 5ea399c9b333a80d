// Writing a data file into a temporary file beside the target, which is
// renamed into place, so a reader never meets a half-written file and a
// failure leaves none: a compact file is laid out whole in memory
// (compact_writer.cc), hashed and written with one call; a file of the
// record-per-name layout is encoded in chunks by the workers while the
// chunks before are written (parts_writer.cc). Temporaries that killed runs left behind are removed
// first.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "data_files/checksum.h"
#include "data_files/file_image.h"
#include "source/source_facts.h"
#include "core_tally.h"
#include "fatal.h"
#include "threads/worker_threads.h"

namespace analyser {

namespace {

using namespace data_files;

// The checksum of the image's parts one after the other, the four bytes
// of the field still zero; the large second part is summed by several
// workers (it begins at a multiple of 8 bytes, so their shares add up).
uint32_t image_checksum(const FileImage& image, WhichTree tree) {
  FileHash total;
  hash_start(total, tree);
  hash_feed(total, image.part[0].get(), image.size[0]);
  const unsigned char* middle = image.part[1].get();
  size_t size = image.size[1];
  int count = total.filled == 0 ? piece_count(size, 1 << 20) : 1;
  FileHash shares[MAX_PIECES];
  auto work = [&](int k, int) {
    size_t from = (size * static_cast<size_t>(k) / static_cast<size_t>(count)) & ~size_t{7};
    size_t to = k + 1 == count
                    ? size
                    : (size * static_cast<size_t>(k + 1) / static_cast<size_t>(count)) & ~size_t{7};
    hash_feed(shares[k], middle + from, to - from);
  };
  if (count == 1) {
    hash_feed(total, middle, size);
  } else {
    run_pieces(count, work);
    for (int k = 0; k < count; ++k) add_share(total, shares[k]);
  }
  for (const std::vector<unsigned char>& piece : image.more)
    hash_feed(total, piece.data(), piece.size());
  return hash_finish(total);
}

// Writes `count` pieces whole with one call, more only where the system
// takes less at a time. 0, or the errno of the failure.
int write_pieces(int fd, struct iovec* next, int count) {
  while (count > 0) {
    ssize_t n = ::writev(fd, next, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    size_t done = static_cast<size_t>(n);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<unsigned char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  return 0;
}

// Writes the image to `fd`: one call for it all, or one per IOV_PIECES
// pieces. 0, or the errno of the failure.
int write_whole(int fd, const FileImage& image) {
  constexpr size_t IOV_PIECES = 512;
  std::vector<struct iovec> pieces;
  size_t total = 0;
  try {
    for (int k = 0; k < IMAGE_PARTS; ++k)
      if (image.size[k] > 0) pieces.push_back({image.part[k].get(), image.size[k]});
    for (const std::vector<unsigned char>& piece : image.more)
      pieces.push_back({const_cast<unsigned char*>(piece.data()), piece.size()});
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  for (const struct iovec& piece : pieces) total += piece.iov_len;
  reserve_room(fd, 0, total);
  for (size_t at = 0; at < pieces.size(); at += IOV_PIECES) {
    int error = write_pieces(fd, pieces.data() + at,
                             static_cast<int>(std::min(IOV_PIECES, pieces.size() - at)));
    if (error != 0) return error;
  }
  return 0;
}

// Where `name` lives, and its last path component.
void split_path(const char* name, std::string& dir, std::string& base) {
  const char* slash = std::strrchr(name, '/');
  dir = slash == nullptr ? "." : std::string(name, static_cast<size_t>(slash - name) + 1);
  base = slash == nullptr ? name : slash + 1;
}

// Removes "<base>.tmp<pid>[-<n>]" files of processes that no longer run:
// what a killed run left behind. One of this process's own is stale too,
// left by an earlier process of the same id: writes here never overlap.
void remove_stale_temporaries(const char* file_name) {
  std::string dir, base;
  split_path(file_name, dir, base);
  std::string prefix = base + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* ent = ::readdir(d)) {
    const char* n = ent->d_name;
    if (std::strncmp(n, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = n + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    if (end == digits || pid <= 0 || (*end != '\0' && *end != '-')) continue;
    if (pid != getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    std::string path = dir == "." ? std::string(n) : dir + n;
    ::unlink(path.c_str());
  }
  ::closedir(d);
}

// Creates a temporary file of this process beside `file_name`, never one
// that exists already; -1 when none can be made.
int create_temporary(const char* file_name, std::string& temp) {
  std::string base = std::string(file_name) + ".tmp" + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

Status write_data_file(const char* file_name, WhichTree tree, const TreeLists& lists,
                       const SourceSet& set, const char* partner, const Stamp* stamp) {
  const char* failure = tree == WhichTree::PHYSICAL ? "\nCreate of physical data file open failed\n"
                                                    : "\nCreate of logical data file open failed\n";
  remove_stale_temporaries(file_name);
  std::string temp;
  int fd = create_temporary(file_name, temp);
  if (fd < 0) {
    int error = errno;
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    return file_stop_status(failure, file_name, std::strerror(error));
  }
  const TreeEntry* head = tree == WhichTree::PHYSICAL ? lists.physical_head : lists.logical_head;
  FileFlags file;
  file.flags = switch_flags(set);
  // The sources' facts as they were read, not as they are now: a source
  // changed since is not taken as the one these trees were made from.
  if (head != nullptr && head->next != nullptr &&
      lists.source_facts.size() == static_cast<size_t>(set.count) &&
      facts_digest(lists.source_facts, file.source_facts))
    file.flags |= FILE_SOURCE_FACTS;
  else
    file.source_facts = 0;
  // A run with /MANY writes the Physical Tree compact: its files are this
  // program's alone.
  FileImage image;
  bool compact = false;
  Status made;
  if (tree == WhichTree::PHYSICAL && set.many)
    made = compact_image(lists, set, file, image, compact);
  int error = 0;
  if (made.ok() && !compact) made = write_parts_layout(fd, tree, head, set, file, error);
  if (!made.ok()) {
    ::close(fd);
    ::unlink(temp.c_str());
    return made;
  }
  if (compact && image.has_checksum)
    put_le32(image.part[0].get() + image.checksum_at, image_checksum(image, tree));
  if (compact) error = write_whole(fd, image);
  if (error == 0 && stamp != nullptr) {
    struct timespec times[2] = {{0, UTIME_NOW}, {stamp->seconds, stamp->nanoseconds}};
    if (::futimens(fd, times) != 0) error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), file_name) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    return file_stop_status(failure, file_name, std::strerror(error));
  }
  return {};
}

namespace data_files {

void reserve_room(int fd, int64_t at, size_t size) {
  if (size > 0) (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(size));
}

size_t put_name_slots(unsigned char* p, const SourceSet& set, size_t width) {
  put_le16(p, static_cast<uint16_t>(set.count));
  for (int i = 0; i < set.count; ++i) {
    unsigned char* slot = p + 2 + width * static_cast<size_t>(i);
    std::memset(slot, 0, width);
    std::strncpy(reinterpret_cast<char*>(slot), set.names[i], width - 1);
  }
  return 2 + width * static_cast<size_t>(set.count);
}

}  // namespace data_files

}  // namespace analyser
