// Writing a data file: the records stream through one buffer into a
// temporary file beside the target, hashed as they go; the checksum goes
// into the first record at the end, and the temporary is renamed into
// place, so a reader never meets a half-written file and a failure leaves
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
#include "source/source_facts.h"
#include "core_tally.h"
#include "fatal.h"

namespace analyser {

namespace {

using namespace data_files;

constexpr size_t IO_BUFFER = 1 << 20;

struct Writer {
  int fd = -1;
  // IO_BUFFER bytes and room for one more record; `used` of them filled.
  std::vector<unsigned char> buffer;
  size_t used = 0;
  bool failed = false;
  int error = 0;  // errno of the first failure
  FileHash hash;
};

// Notes the first failure and its errno.
void fail(Writer& w, int error) {
  if (w.failed) return;
  w.failed = true;
  w.error = error;
}

void flush(Writer& w) {
  hash_feed(w.hash, w.buffer.data(), w.used);
  size_t done = 0;
  while (!w.failed && done < w.used) {
    ssize_t n = ::write(w.fd, w.buffer.data() + done, w.used - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      fail(w, n < 0 ? errno : ENOSPC);
    else
      done += static_cast<size_t>(n);
  }
  w.used = 0;
}

// At most MAX_RECORD bytes at a time.
inline void put_bytes(Writer& w, const void* data, size_t size) {
  std::memcpy(w.buffer.data() + w.used, data, size);
  w.used += size;
  if (w.used >= IO_BUFFER) flush(w);
}

// The record laid out in the buffer itself: only the bytes that
// encode_record leaves as they are (the name's zero byte and the spare
// bytes it does not fill) are cleared first.
inline unsigned char* put_entry(Writer& w, const TreeEntry* e, unsigned char file_flags) {
  unsigned char* rec = w.buffer.data() + w.used;
  size_t length = std::strlen(e->name);
  std::memset(rec + 2 + length, 0, 1 + RECORD_BYTES);
  w.used += encode_record(rec, e, file_flags);
  return rec;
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
  Writer w;
  w.fd = create_temporary(file_name, temp);
  if (w.fd < 0) {
    int error = errno;
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    return file_stop_status(failure, file_name, std::strerror(error));
  }
  try {
    w.buffer.resize(IO_BUFFER + MAX_RECORD);
  } catch (const std::bad_alloc&) {
    ::close(w.fd);
    ::unlink(temp.c_str());
    return memory_status();
  }
  hash_start(w.hash, tree);
  unsigned char header[2];
  put_le16(header, static_cast<uint16_t>(set.count));
  put_bytes(w, header, 2);
  size_t width = name_slot_width(set);
  for (int i = 0; i < set.count; ++i) {
    char slot[NAME_BYTES] = {};
    std::strncpy(slot, set.names[i], width - 1);
    put_bytes(w, slot, width);
  }
  const TreeEntry* head = tree == WhichTree::PHYSICAL ? lists.physical_head : lists.logical_head;
  off_t checksum_at = -1;
  if (head != nullptr)
    checksum_at = static_cast<off_t>(2 + width * static_cast<size_t>(set.count) + 2 +
                                     std::strlen(head->name) + 1 + SPARE_CHECKSUM);
  unsigned char flags = switch_flags(set);
  uint32_t facts = 0;
  // The sources' facts as they were read, not as they are now: a source
  // changed since is not taken as the one these trees were made from.
  bool with_facts = head != nullptr && head->next != nullptr &&
                    lists.source_facts.size() == static_cast<size_t>(set.count) &&
                    facts_digest(lists.source_facts, facts);
  if (with_facts) flags |= FILE_SOURCE_FACTS;
  for (const TreeEntry* e = head; e != nullptr; e = e->next) {
    unsigned char* rec = put_entry(w, e, e == head ? flags : 0);
    if (e == head->next && with_facts)
      put_le32(rec + 2 + std::strlen(e->name) + 1 + SPARE_SOURCE_FACTS, facts);
    if (w.used >= IO_BUFFER) flush(w);
  }
  flush(w);
  if (!w.failed && checksum_at >= 0) {
    unsigned char sum[4];
    put_le32(sum, hash_finish(w.hash));
    if (::pwrite(w.fd, sum, 4, checksum_at) != 4) fail(w, errno);
  }
  if (!w.failed && stamp != nullptr) {
    struct timespec times[2] = {{0, UTIME_NOW}, {stamp->seconds, stamp->nanoseconds}};
    if (::futimens(w.fd, times) != 0) fail(w, errno);
  }
  if (::close(w.fd) != 0) fail(w, errno);
  if (!w.failed && ::rename(temp.c_str(), file_name) != 0) fail(w, errno);
  if (w.failed) {
    ::unlink(temp.c_str());
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    return file_stop_status(failure, file_name, std::strerror(w.error));
  }
  return {};
}

}  // namespace analyser
