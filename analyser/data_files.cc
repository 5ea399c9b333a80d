// Writing and reading the data files. The writer streams the records
// through one buffer, hashing what it writes, and puts the checksum into
// the first record at the end; the readers map a file into memory and
// check and build in one pass over it.
#include "data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "regular_files.h"

namespace analyser {

namespace {

constexpr size_t IO_BUFFER = 1 << 20;

// ---- The checksum --------------------------------------------------------

// Two running sums of 8-byte little-endian words, the second summing the
// first (so a word changed, lost or moved shows in one of them), seeded
// by the kind of file; the length is mixed in at the end. Two additions
// per word keep the check at memory speed.
struct FileHash {
  uint64_t a = 0;
  uint64_t b = 0;
  unsigned char pending[8];
  size_t filled = 0;
  uint64_t length = 0;
};

inline uint64_t mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

inline uint64_t load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

void hash_start(FileHash& f, WhichTree tree) {
  f.a = tree == WhichTree::PHYSICAL ? 0x70687973696361ULL   // "physica"
                                    : 0x6c6f676963616cULL;  // "logical"
  f.b = mix(f.a);
  f.filled = 0;
  f.length = 0;
}

void hash_feed(FileHash& f, const unsigned char* p, size_t n) {
  f.length += n;
  if (f.filled > 0) {
    size_t take = std::min(sizeof f.pending - f.filled, n);
    std::memcpy(f.pending + f.filled, p, take);
    f.filled += take;
    p += take;
    n -= take;
    if (f.filled < sizeof f.pending) return;
    f.a += load64(f.pending);
    f.b += f.a;
    f.filled = 0;
  }
  uint64_t a = f.a, b = f.b;
  for (; n >= 8; p += 8, n -= 8) {
    a += load64(p);
    b += a;
  }
  f.a = a;
  f.b = b;
  std::memcpy(f.pending, p, n);
  f.filled = n;
}

uint32_t hash_finish(FileHash& f) {
  if (f.filled > 0) {
    std::memset(f.pending + f.filled, 0, sizeof f.pending - f.filled);
    f.a += load64(f.pending);
    f.b += f.a;
  }
  uint64_t h = mix(mix(f.a) ^ f.b) ^ f.length;
  h = mix(h);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

inline void put_le16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xff);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

inline int16_t get16(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int32_t get32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) |
                              (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

// ---- Writing -------------------------------------------------------------

struct Writer {
  int fd = -1;
  std::vector<unsigned char> buffer;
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
  hash_feed(w.hash, w.buffer.data(), w.buffer.size());
  size_t done = 0;
  while (!w.failed && done < w.buffer.size()) {
    ssize_t n = ::write(w.fd, w.buffer.data() + done, w.buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      fail(w, n < 0 ? errno : ENOSPC);
    else
      done += static_cast<size_t>(n);
  }
  w.buffer.clear();
}

inline void put_bytes(Writer& w, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  w.buffer.insert(w.buffer.end(), p, p + size);
  if (w.buffer.size() >= IO_BUFFER) flush(w);
}

void put_entry(Writer& w, const TreeEntry* e, unsigned char file_flags) {
  size_t length = std::strlen(e->name);
  unsigned char rec[2 + MAX_NAME + 1 + RECORD_BYTES] = {};
  put_le16(rec, static_cast<uint16_t>(length));
  std::memcpy(rec + 2, e->name, length);
  unsigned char* r = rec + 2 + length + 1;
  // The line field keeps the low 16 bits; the full number follows the tag.
  const uint16_t fields[5] = {
      static_cast<uint16_t>(e->level), static_cast<uint16_t>(e->kind),
      static_cast<uint16_t>(static_cast<uint32_t>(e->line)),
      static_cast<uint16_t>(e->tally), static_cast<uint16_t>(e->file_index)};
  for (int i = 0; i < 5; ++i) put_le16(r + 2 * i, fields[i]);
  r[SPARE_TAG] = RECORD_TAG[0];
  r[SPARE_TAG + 1] = RECORD_TAG[1];
  put_le32(r + SPARE_LINE, static_cast<uint32_t>(e->line));
  r[SPARE_MARKS] = e->body_elsewhere ? MARK_BODY_ELSEWHERE : 0;
  r[SPARE_FILE_FLAGS] = file_flags;
  put_bytes(w, rec, 2 + length + 1 + RECORD_BYTES);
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
    if (pid != getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
      continue;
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
    int fd = ::open(temp.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// ---- Reading -------------------------------------------------------------

// A data file mapped into memory for reading; unmapped when it goes.
struct Mapped {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  void* map = nullptr;
  Mapped() = default;
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  ~Mapped() {
    if (map != nullptr) ::munmap(map, size);
  }
};

// False when the file is not a regular file that can be opened and read.
bool map_file(const char* file_name, Mapped& m) {
  int fd = open_regular(file_name);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  m.size = static_cast<size_t>(st.st_size);
  if (m.size > 0) {
    void* p = ::mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      m.size = 0;
      return false;
    }
    m.map = p;
    m.bytes = static_cast<const unsigned char*>(p);
    ::madvise(p, m.size, MADV_SEQUENTIAL);
  }
  ::close(fd);
  return true;
}

// Lets go of the pages read so far, up to `upto`, once a few megabytes
// have been passed: the file's pages would otherwise count in the resident
// size that the memory budget holds, beside the tree built from them.
void drop_read_pages(Mapped& m, const unsigned char* upto, size_t& dropped) {
  constexpr size_t STEP = 4 << 20;
  size_t done = static_cast<size_t>(upto - m.bytes) / STEP * STEP;
  if (done <= dropped) return;
  ::madvise(static_cast<unsigned char*>(m.map) + dropped, done - dropped, MADV_DONTNEED);
  dropped = done;
}

struct Record {
  const char* name;  // inside the mapped file, zero-terminated there
  int16_t length;
  int16_t fields[5];
  int32_t line;      // the full line number: from the tag, else the field
  bool tagged;
  const unsigned char* body;
};

enum class Next { RECORD, END, DAMAGED };

// Parses the record at `p` and moves past it.
inline Next read_record(const unsigned char*& p, const unsigned char* end,
                        int16_t file_count, Record& rec) {
  if (p == end) return Next::END;
  if (end - p < 2) return Next::DAMAGED;
  rec.length = get16(p);
  if (rec.length < 1 || rec.length > MAX_NAME) return Next::DAMAGED;
  size_t need = 2 + static_cast<size_t>(rec.length) + 1 + RECORD_BYTES;
  if (static_cast<size_t>(end - p) < need) return Next::DAMAGED;
  rec.name = reinterpret_cast<const char*>(p + 2);
  if (rec.name[rec.length] != '\0') return Next::DAMAGED;
  for (int16_t i = 0; i < rec.length; ++i)
    if (rec.name[i] == '\0') return Next::DAMAGED;
  const unsigned char* body = p + 2 + rec.length + 1;
  rec.body = body;
  for (int i = 0; i < 5; ++i) rec.fields[i] = get16(body + 2 * i);
  rec.line = rec.fields[2];
  rec.tagged = body[SPARE_TAG] == RECORD_TAG[0] && body[SPARE_TAG + 1] == RECORD_TAG[1];
  if (rec.tagged) {
    rec.line = get32(body + SPARE_LINE);
    // The two forms of the number must agree.
    if (static_cast<int16_t>(static_cast<uint16_t>(rec.line)) != rec.fields[2])
      return Next::DAMAGED;
  }
  int16_t kind = rec.fields[1], file = rec.fields[4];
  if (kind < PROTO || kind > LABEL) return Next::DAMAGED;
  if (file < 0 || file >= file_count) return Next::DAMAGED;
  p += need;
  return Next::RECORD;
}

void fill_entry(TreeEntry* e, const Record& rec) {
  e->level = rec.fields[0];
  e->kind = rec.fields[1];
  e->line = rec.line;
  e->tally = rec.fields[3];
  e->file_index = rec.fields[4];
  e->body_elsewhere = rec.tagged && (rec.body[SPARE_MARKS] & MARK_BODY_ELSEWHERE) != 0;
  e->next = e->prev = nullptr;
}

// The stored names replace the SourceSet's; the switches stay.
void take_names(SourceSet& set, const SourceSet& names) {
  bool keep_recursion = set.no_recursion_check, keep_brief = set.brief;
  set = names;
  set.no_recursion_check = keep_recursion;
  set.brief = keep_brief;
}

// The most records that `bytes` bytes can hold.
size_t most_records(size_t bytes) { return bytes / (2 + 1 + 1 + RECORD_BYTES); }

// One answer per distinct name text: the definition a Logical Tree node's
// name resolves to (or its one copy), found once instead of at every record.
struct NameCache {
  struct Slot {
    char key[MAX_NAME];  // the name's bytes (length 0: a free slot)
    size_t hash = 0;
    const char* name = nullptr;
    int16_t length = 0;
  };
  std::vector<Slot> slots;
  size_t used = 0;
};

// A hash of a name of 1 to 32 bytes from its first and last 8 bytes. The
// name lies inside a record, with at least 23 bytes after it and the
// length field before it, so the loads stay inside the mapped file; bytes
// that are not the name's are masked off.
inline size_t name_hash(const char* p, size_t n) {
  auto bytes = reinterpret_cast<const unsigned char*>(p);
  uint64_t head = load64(bytes);
  uint64_t tail = 0;
  if (n < 8)
    head &= (uint64_t{1} << (8 * n)) - 1;
  else
    tail = load64(bytes + n - 8);
  uint64_t h = mix((head * 0x9E3779B97F4A7C15ULL) ^ tail ^ n);
  return static_cast<size_t>(h);
}

void grow(NameCache& cache) {
  std::vector<NameCache::Slot> old;
  old.swap(cache.slots);
  try {
    cache.slots.resize(old.empty() ? 1024 : old.size() * 2);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  size_t mask = cache.slots.size() - 1;
  for (const auto& s : old) {
    if (s.length == 0) continue;
    size_t i = s.hash & mask;
    while (cache.slots[i].length != 0) i = (i + 1) & mask;
    cache.slots[i] = s;
  }
}

// The slot of `rec`'s name: found (its `name` set), or free and claimed
// for it (its `name` null, to be set by the caller).
NameCache::Slot& find_slot(NameCache& cache, const Record& rec) {
  if ((cache.used + 1) * 2 > cache.slots.size()) grow(cache);
  size_t length = static_cast<size_t>(rec.length);
  size_t mask = cache.slots.size() - 1;
  size_t hash = name_hash(rec.name, length);
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    NameCache::Slot& s = cache.slots[i];
    if (s.length == 0) break;
    if (s.hash == hash && s.length == rec.length &&
        std::memcmp(s.key, rec.name, length) == 0)
      return s;
  }
  NameCache::Slot& s = cache.slots[i];
  std::memcpy(s.key, rec.name, length);
  s.hash = hash;
  s.length = rec.length;
  s.name = nullptr;
  ++cache.used;
  return s;
}

// The name text a node named `rec` takes: the definition's, or one copy
// shared by every node of that name.
const char* resolve_name(NameCache& cache, const Record& rec, TreeLists& lists,
                         const IndexTable& table) {
  NameCache::Slot& s = find_slot(cache, rec);
  if (s.name == nullptr) {
    TreeEntry* defn = find_definition(rec.name, table);
    s.name = defn != nullptr ? defn->name
                             : counted_name(lists.names, core().logical_tree_bytes,
                                            rec.name, static_cast<size_t>(rec.length));
  }
  return s.name;
}

}  // namespace

bool read_stored_names(const unsigned char* bytes, size_t size,
                       SourceSet& names, size_t& first_record) {
  if (size < 2) return false;
  int16_t count = get16(bytes);
  if (count < 1 || count > MAX_SOURCES) return false;
  size_t header = 2 + static_cast<size_t>(count) * NAME_SLOT;
  if (size < header) return false;
  SourceSet stored;
  stored.count = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* slot = bytes + 2 + static_cast<size_t>(i) * NAME_SLOT;
    if (std::memchr(slot, 0, NAME_SLOT) == nullptr) return false;
    std::strcpy(stored.names[i], reinterpret_cast<const char*>(slot));
  }
  names = stored;
  first_record = header;
  return true;
}

void write_data_file(const char* file_name, WhichTree tree,
                     const TreeLists& lists, const SourceSet& set,
                     const char* partner, const std::timespec* stamp) {
  const char* failure = tree == WhichTree::PHYSICAL
                            ? "\nCreate of physical data file open failed\n"
                            : "\nCreate of logical data file open failed\n";
  remove_stale_temporaries(file_name);
  std::string temp;
  Writer w;
  w.fd = create_temporary(file_name, temp);
  if (w.fd < 0) {
    int error = errno;
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    report_file_failure_and_exit(failure, file_name, std::strerror(error));
  }
  try {
    w.buffer.reserve(IO_BUFFER + 64);
  } catch (const std::bad_alloc&) {
    ::close(w.fd);
    ::unlink(temp.c_str());
    out_of_memory();
  }
  hash_start(w.hash, tree);
  unsigned char header[2];
  put_le16(header, static_cast<uint16_t>(set.count));
  put_bytes(w, header, 2);
  for (int i = 0; i < set.count; ++i) {
    char slot[NAME_SLOT] = {};
    std::strncpy(slot, set.names[i], NAME_SLOT - 1);
    put_bytes(w, slot, NAME_SLOT);
  }
  const TreeEntry* head =
      tree == WhichTree::PHYSICAL ? lists.physical_head : lists.logical_head;
  off_t checksum_at = -1;
  if (head != nullptr)
    checksum_at = static_cast<off_t>(2 + NAME_SLOT * set.count + 2 +
                                     std::strlen(head->name) + 1 + SPARE_CHECKSUM);
  for (const TreeEntry* e = head; e != nullptr; e = e->next)
    put_entry(w, e, e == head && set.brief ? FILE_BRIEF : 0);
  flush(w);
  if (!w.failed && checksum_at >= 0) {
    unsigned char sum[4];
    put_le32(sum, hash_finish(w.hash));
    if (::pwrite(w.fd, sum, 4, checksum_at) != 4) fail(w, errno);
  }
  if (!w.failed && stamp != nullptr) {
    struct timespec times[2] = {{0, UTIME_NOW}, *stamp};
    if (::futimens(w.fd, times) != 0) fail(w, errno);
  }
  if (::close(w.fd) != 0) fail(w, errno);
  if (!w.failed && ::rename(temp.c_str(), file_name) != 0) fail(w, errno);
  if (w.failed) {
    ::unlink(temp.c_str());
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    report_file_failure_and_exit(failure, file_name, std::strerror(w.error));
  }
}

bool data_file_is_sound(const char* file_name, WhichTree tree, StoredFacts& facts) {
  Mapped m;
  if (!map_file(file_name, m)) return false;
  size_t first = 0;
  facts = StoredFacts{};
  if (!read_stored_names(m.bytes, m.size, facts.names, first)) return false;
  const unsigned char* p = m.bytes + first;
  const unsigned char* end = m.bytes + m.size;
  Record rec;
  if (read_record(p, end, facts.names.count, rec) != Next::RECORD) return false;
  facts.records = 1;
  facts.tagged = rec.tagged;
  facts.brief = rec.tagged && (rec.body[SPARE_FILE_FLAGS] & FILE_BRIEF) != 0;
  // One pass: every record's structure, and for our own file the checksum
  // over every byte (its own four counted as zero).
  FileHash hash;
  static const unsigned char zeros[4] = {};
  const unsigned char* field = rec.body + SPARE_CHECKSUM;
  if (facts.tagged) {
    hash_start(hash, tree);
    hash_feed(hash, m.bytes, static_cast<size_t>(field - m.bytes));
    hash_feed(hash, zeros, 4);
    hash_feed(hash, field + 4, static_cast<size_t>(p - field - 4));
  }
  // Hashed in steps of some kilobytes just parsed, while they are in cache.
  constexpr ptrdiff_t STEP = 64 << 10;
  const unsigned char* hashed = p;
  for (;;) {
    Next next = read_record(p, end, facts.names.count, rec);
    if (next == Next::DAMAGED) return false;
    if (next == Next::END) break;
    ++facts.records;
    if (facts.tagged && p - hashed >= STEP) {
      hash_feed(hash, hashed, static_cast<size_t>(p - hashed));
      hashed = p;
    }
  }
  if (!facts.tagged) return true;
  hash_feed(hash, hashed, static_cast<size_t>(p - hashed));
  return static_cast<uint32_t>(get32(field)) == hash_finish(hash);
}

namespace {

// Maps a data file and takes its stored source names into `set`; returns
// where its records begin. Stops the program with `open_failed` (and the
// reason) when the file cannot be mapped, with `read_failed` when its names
// are damaged.
size_t open_data_file(const char* file_name, const char* open_failed,
                      const char* read_failed, Mapped& m, SourceSet& set) {
  if (!map_file(file_name, m))
    report_file_failure_and_exit(open_failed, file_name, open_reason());
  SourceSet names;
  size_t first = 0;
  if (!read_stored_names(m.bytes, m.size, names, first)) report_and_exit(read_failed);
  take_names(set, names);
  return first;
}

}  // namespace

void read_physical_data_file(const char* file_name, TreeLists& lists,
                             SourceSet& set) {
  Mapped m;
  size_t first = open_data_file(file_name, "\nOpen of physical data file failed\n",
                                "\nRead failed on physical data file\n", m, set);
  if (!pool_reserve(lists.physical_pool, most_records(m.size - first))) out_of_memory();
  size_t dropped = 0;
  const unsigned char* p = m.bytes + first;
  const unsigned char* end = m.bytes + m.size;
  Record rec;
  Next next;
  while ((next = read_record(p, end, set.count, rec)) == Next::RECORD) {
    TreeEntry* e = counted_entry(lists.physical_pool, core().physical_tree_bytes,
                                 counted_entry_bytes(static_cast<size_t>(rec.length)));
    fill_entry(e, rec);
    e->name = pool_copy_name(lists.names, rec.name, static_cast<size_t>(rec.length));
    if (e->name == nullptr) out_of_memory();
    e->prev = lists.physical_tail;
    append_entry(lists, e);
    drop_read_pages(m, p, dropped);
  }
  if (next == Next::DAMAGED) report_and_exit("\nRead failed on physical data file\n");
}

void read_logical_data_file(const char* file_name, TreeLists& lists,
                            SourceSet& set, const IndexTable& table) {
  Mapped m;
  size_t first = open_data_file(file_name, "\nOpen of logical data file failed\n",
                                "\nRead failed on logical data file\n", m, set);
  lists.logical_head = lists.logical_tail = nullptr;
  if (!pool_reserve(lists.logical_pool, most_records(m.size - first))) out_of_memory();
  NameCache cache;
  size_t dropped = 0;
  const unsigned char* p = m.bytes + first;
  const unsigned char* end = m.bytes + m.size;
  Record rec;
  Next next;
  while ((next = read_record(p, end, set.count, rec)) == Next::RECORD) {
    TreeEntry* node =
        counted_entry(lists.logical_pool, core().logical_tree_bytes, RECORD_BYTES);
    fill_entry(node, rec);
    node->name = resolve_name(cache, rec, lists, table);
    node->prev = lists.logical_tail;
    append_node(lists, node);
    drop_read_pages(m, p, dropped);
  }
  if (next == Next::DAMAGED) report_and_exit("\nRead failed on logical data file\n");
}

}  // namespace analyser
