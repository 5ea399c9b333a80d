// Writing a data file: the whole file is laid out in one block of memory
// and hashed, the checksum put in its first record, and the block written
// with one call into a temporary file beside the target, which is renamed
// into place, so a reader never meets a half-written file and a failure leaves
// none. Temporaries that killed runs left behind are removed first.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace analyser {

namespace {

using namespace data_files;

// The whole file in the record-per-name layout, its checksum still to be
// filled.
Status parts_image(const TreeEntry* head, const SourceSet& set, const FileFlags& file,
                   FileImage& image) {
  size_t width = name_slot_width(set);
  size_t size = 2 + width * static_cast<size_t>(set.count);
  for (const TreeEntry* e = head; e != nullptr; e = e->next)
    size += 2 + std::strlen(e->name) + 1 + RECORD_BYTES;
  if (!make_image(image, size)) return memory_status();
  unsigned char* out = image.bytes.get();
  size_t at = put_name_slots(out, set, width);
  for (const TreeEntry* e = head; e != nullptr; e = e->next) {
    size_t length = std::strlen(e->name);
    // encode_record leaves the name's zero byte and the spare bytes it does
    // not fill as they are.
    std::memset(out + at + 2 + length, 0, 1 + RECORD_BYTES);
    unsigned char flags = e == head ? file.flags : 0;
    if (e == head) {
      image.checksum_at = at + 2 + length + 1 + SPARE_CHECKSUM;
      image.has_checksum = true;
    }
    encode_record(out + at, e, flags);
    if (e == head->next && (file.flags & FILE_SOURCE_FACTS) != 0)
      put_le32(out + at + 2 + length + 1 + SPARE_SOURCE_FACTS, file.source_facts);
    at += 2 + length + 1 + RECORD_BYTES;
  }
  return {};
}

// Writes the image to `fd` whole: one call, more only where the system
// takes less at a time. 0, or the errno of the failure.
int write_whole(int fd, const FileImage& image) {
  size_t done = 0;
  while (done < image.size) {
    ssize_t n = ::write(fd, image.bytes.get() + done, image.size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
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
  if (made.ok() && !compact) made = parts_image(head, set, file, image);
  if (!made.ok()) {
    ::close(fd);
    ::unlink(temp.c_str());
    return made;
  }
  if (image.has_checksum) {
    FileHash hash;
    hash_start(hash, tree);
    hash_feed(hash, image.bytes.get(), image.size);
    put_le32(image.bytes.get() + image.checksum_at, hash_finish(hash));
  }
  int error = write_whole(fd, image);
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
