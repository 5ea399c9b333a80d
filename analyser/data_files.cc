// Writing and reading the data files. The writer streams the records
// through one buffer, hashing what it writes, and puts the checksum into
// the first record at the end. The checker maps a file once and parses and
// hashes it in one pass, split among workers for a large file (the
// checksum's two sums are linear, so the workers' shares add up to the
// sums of the whole); it notes where each worker's records began and how
// many there were, so the readers then build from the same mapping into
// one block of entries per tree, each worker filling its own stretch.
#include "data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "regular_files.h"
#include "worker_threads.h"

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

}  // namespace

// A data file mapped into memory for reading; unmapped when it goes.
struct MappedFile {
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  void* map = nullptr;
  bool drop_as_read = false;  // large enough for its pages to matter
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (map != nullptr) ::munmap(map, size);
  }
};

namespace {

// A byte range of a large file is worth a piece of its own past this.
constexpr size_t BYTES_PER_PIECE = 256 << 10;

// A file's mapped pages are let go of as they are read only past this
// size: below it they are a few megabytes beside a tree that is no larger,
// far from the memory budget, and reading them twice would cost more.
constexpr size_t DROP_FROM_BYTES = 16 << 20;

// The file as a new mapping; null when it is not a regular file that can
// be opened and mapped (errno says why). Stops the program when memory for
// the record of it cannot be had.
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

// Lets go of the mapped pages a worker has passed, from `dropped` up to
// the page `upto` lies in, once at least `at_least` bytes can go: the
// file's pages would otherwise count in the resident size that the memory
// budget holds, beside the tree built from them. A page another worker
// still reads is simply read in again.
constexpr size_t DROP_STEP = 1 << 20;

size_t page_bytes() {
  static const size_t bytes = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return bytes;
}

void drop_read_pages(const MappedFile& m, const unsigned char* upto, size_t& dropped,
                     size_t at_least = DROP_STEP) {
  if (!m.drop_as_read) return;
  size_t done = static_cast<size_t>(upto - m.bytes) / page_bytes() * page_bytes();
  if (done <= dropped || done - dropped < at_least) return;
  ::madvise(static_cast<unsigned char*>(m.map) + dropped, done - dropped, MADV_DONTNEED);
  dropped = done;
}

// Where a worker starting at `offset` may begin dropping: its first whole
// page.
size_t first_drop(size_t offset) {
  return (offset + page_bytes() - 1) / page_bytes() * page_bytes();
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

// The first place in [from, limit) where a whole record of this writer
// (tagged) begins, or `limit`. A worker that starts inside a record finds
// its way to the next one so; whether it found a true beginning is known
// once the worker before it has parsed up to it.
const unsigned char* find_record_start(const unsigned char* from, const unsigned char* limit,
                                       const unsigned char* end, int16_t file_count) {
  for (const unsigned char* q = from; q < limit; ++q) {
    const unsigned char* p = q;
    Record rec;
    if (read_record(p, end, file_count, rec) == Next::RECORD && rec.tagged) return q;
  }
  return limit;
}

// Feeds [from, to) to `hash` with the bytes of the four-byte checksum
// field at `field` (when given) counted as zero.
void feed_range(FileHash& hash, const unsigned char* from, const unsigned char* to,
                const unsigned char* field) {
  static const unsigned char zeros[4] = {};
  if (field == nullptr || field + 4 <= from || field >= to) {
    hash_feed(hash, from, static_cast<size_t>(to - from));
    return;
  }
  const unsigned char* zero_from = std::max(from, field);
  const unsigned char* zero_to = std::min(to, field + 4);
  hash_feed(hash, from, static_cast<size_t>(zero_from - from));
  hash_feed(hash, zeros, static_cast<size_t>(zero_to - zero_from));
  hash_feed(hash, zero_to, static_cast<size_t>(to - zero_to));
}

// One worker's share of the check: the records that begin in [from, to)
// and the bytes [hash_from, hash_to) for the checksum, whose two sums it
// keeps from zero so that the shares add up afterwards.
struct CheckShare {
  const unsigned char* from = nullptr;
  const unsigned char* to = nullptr;
  const unsigned char* hash_from = nullptr;
  const unsigned char* hash_to = nullptr;
  const unsigned char* start = nullptr;  // its first record
  const unsigned char* stop = nullptr;   // past its last record
  long records = 0;
  size_t name_bytes = 0;
  long definitions = 0;
  bool damaged = false;
  FileHash hash;
};

struct CheckJob {
  const MappedFile* file;
  int16_t file_count;
  bool hashed;                  // the file carries the tag
  const unsigned char* field;   // the stored checksum
  CheckShare* shares;
};

void check_share(const CheckJob& job, CheckShare& s, bool first) {
  const unsigned char* end = job.file->bytes + job.file->size;
  s.start = first ? s.from : find_record_start(s.from, s.to, end, job.file_count);
  size_t dropped = first_drop(static_cast<size_t>(s.from - job.file->bytes));
  // Hashed in steps of some kilobytes just parsed, while they are in cache.
  constexpr ptrdiff_t STEP = 64 << 10;
  const unsigned char* hashed = s.hash_from;
  const unsigned char* p = s.start;
  Record rec;
  while (p < s.to) {
    Next next = read_record(p, end, job.file_count, rec);
    if (next == Next::END) break;
    if (next == Next::DAMAGED) {
      s.damaged = true;
      break;
    }
    ++s.records;
    s.name_bytes += static_cast<size_t>(rec.length) + 1;
    if (rec.fields[1] == DEFN) ++s.definitions;
    if (job.hashed && p - hashed >= STEP) {
      const unsigned char* upto = std::min(p, s.hash_to);
      feed_range(s.hash, hashed, upto, job.field);
      hashed = upto;
      drop_read_pages(*job.file, hashed, dropped);
    }
  }
  s.stop = p;
  if (job.hashed && hashed < s.hash_to) feed_range(s.hash, hashed, s.hash_to, job.field);
  drop_read_pages(*job.file, std::min(p, s.to), dropped, 1);
}

// Adds a share's sums, taken from zero over n whole words, to the sums
// `into` had before those words: the second sum gains n times the first.
void add_share(FileHash& into, const FileHash& share) {
  uint64_t words = (share.length - share.filled) / 8;
  into.b += words * into.a + share.b;
  into.a += share.a;
  into.length += share.length;
  std::memcpy(into.pending, share.pending, share.filled);
  into.filled = share.filled;
}

// Checks every record from `first` on and the checksum with `count`
// workers; false when the file is damaged, or when the workers' shares do
// not join up (a worker began inside a record), which the caller answers
// by checking with one worker.
bool check_records(const MappedFile& m, WhichTree tree, const unsigned char* first,
                   const unsigned char* field, bool hashed, int16_t file_count, int count,
                   std::vector<RecordRun>& runs, bool& joined) {
  CheckShare shares[MAX_PIECES];
  const unsigned char* end = m.bytes + m.size;
  size_t span = static_cast<size_t>(end - first);
  for (int k = 0; k < count; ++k) {
    CheckShare& s = shares[k];
    s.from = first + span * static_cast<size_t>(k) / static_cast<size_t>(count);
    s.to = first + span * static_cast<size_t>(k + 1) / static_cast<size_t>(count);
    // Whole words from the file's start, so the shares' sums add up.
    s.hash_from = k == 0 ? m.bytes : m.bytes + (static_cast<size_t>(s.from - m.bytes) & ~size_t{7});
  }
  for (int k = 0; k < count; ++k) shares[k].hash_to = k + 1 < count ? shares[k + 1].hash_from : end;
  CheckJob job{&m, file_count, hashed, field, shares};
  auto work = [&job](int k, int) { check_share(job, job.shares[k], k == 0); };
  run_pieces(count, work);
  joined = true;
  for (int k = 1; k < count; ++k)
    if (shares[k - 1].stop != shares[k].start) joined = false;
  if (!joined) return false;
  FileHash total;
  hash_start(total, tree);
  try {
    runs.clear();
    for (int k = 0; k < count; ++k) {
      if (shares[k].damaged) return false;
      add_share(total, shares[k].hash);
      if (shares[k].records > 0)
        runs.push_back({static_cast<size_t>(shares[k].start - m.bytes), shares[k].records,
                        shares[k].name_bytes, shares[k].definitions});
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  return !hashed || static_cast<uint32_t>(get32(field)) == hash_finish(total);
}

// Checks a mapped file as data_file_is_sound does.
bool check_mapped(const std::shared_ptr<MappedFile>& m, WhichTree tree, StoredFacts& facts) {
  size_t first = 0;
  facts = StoredFacts{};
  if (!read_stored_names(m->bytes, m->size, facts.names, first)) return false;
  const unsigned char* start = m->bytes + first;
  const unsigned char* p = start;
  const unsigned char* end = m->bytes + m->size;
  Record rec;
  if (read_record(p, end, facts.names.count, rec) != Next::RECORD) return false;
  facts.tagged = rec.tagged;
  facts.brief = rec.tagged && (rec.body[SPARE_FILE_FLAGS] & FILE_BRIEF) != 0;
  const unsigned char* field = rec.tagged ? rec.body + SPARE_CHECKSUM : nullptr;
  // Workers find record beginnings by this writer's tag, so a file without
  // it is checked by one.
  int count = facts.tagged ? piece_count(m->size, BYTES_PER_PIECE) : 1;
  bool joined = false;
  bool sound = check_records(*m, tree, start, field, facts.tagged, facts.names.count, count,
                             facts.runs, joined);
  if (!joined)
    sound = check_records(*m, tree, start, field, facts.tagged, facts.names.count, 1,
                          facts.runs, joined);
  if (!sound) return false;
  for (const RecordRun& run : facts.runs) facts.records += run.records;
  // Nothing of the file stays resident until the reader builds from it.
  if (m->drop_as_read) ::madvise(m->map, m->size, MADV_DONTNEED);
  facts.file = m;
  return true;
}

void fill_entry(TreeEntry* e, const Record& rec) {
  e->level = rec.fields[0];
  e->kind = rec.fields[1];
  e->line = rec.line;
  e->tally = rec.fields[3];
  e->file_index = rec.fields[4];
  e->body_elsewhere = rec.tagged && (rec.body[SPARE_MARKS] & MARK_BODY_ELSEWHERE) != 0;
}

// The stored names replace the SourceSet's; the switches stay.
void take_names(SourceSet& set, const SourceSet& names) {
  bool keep_recursion = set.no_recursion_check, keep_brief = set.brief;
  set = names;
  set.no_recursion_check = keep_recursion;
  set.brief = keep_brief;
}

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

// Doubles the table; false when memory cannot be had.
bool grow(NameCache& cache) {
  std::vector<NameCache::Slot> old;
  old.swap(cache.slots);
  try {
    cache.slots.resize(old.empty() ? 256 : old.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t mask = cache.slots.size() - 1;
  for (const auto& s : old) {
    if (s.length == 0) continue;
    size_t i = s.hash & mask;
    while (cache.slots[i].length != 0) i = (i + 1) & mask;
    cache.slots[i] = s;
  }
  return true;
}

// The slot of `rec`'s name: found (its `name` set), or free and claimed
// for it (its `name` null, to be set by the caller); null when memory for
// a larger table cannot be had.
NameCache::Slot* find_slot(NameCache& cache, const Record& rec) {
  if ((cache.used + 1) * 2 > cache.slots.size() && !grow(cache)) return nullptr;
  size_t length = static_cast<size_t>(rec.length);
  size_t mask = cache.slots.size() - 1;
  size_t hash = name_hash(rec.name, length);
  size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    NameCache::Slot& s = cache.slots[i];
    if (s.length == 0) break;
    if (s.hash == hash && s.length == rec.length &&
        std::memcmp(s.key, rec.name, length) == 0)
      return &s;
  }
  NameCache::Slot& s = cache.slots[i];
  std::memcpy(s.key, rec.name, length);
  s.hash = hash;
  s.length = rec.length;
  s.name = nullptr;
  ++cache.used;
  return &s;
}

// What the workers of one build share: the block their entries go into,
// in file order, and how the run went.
struct BuildJob {
  const MappedFile* file;
  const std::vector<RecordRun>* runs;
  int16_t file_count;
  TreeEntry* entries;       // room for every record
  long total;
  long first_index[MAX_PIECES + 1];  // of each run's first record
  std::atomic<bool> damaged{false};
  std::atomic<bool> out_of_memory{false};
};

// Builds the entries of run `k`, linked to their neighbours in the block;
// `finish` gives each entry its name text and whatever else the tree needs
// of it (false: memory ran out), and is told when the run is done.
template <class Finish>
void build_run(BuildJob& job, int k, Finish& finish) {
  const RecordRun& run = (*job.runs)[static_cast<size_t>(k)];
  const unsigned char* end = job.file->bytes + job.file->size;
  const unsigned char* p = job.file->bytes + run.start;
  size_t dropped = first_drop(run.start);
  long index = job.first_index[k];
  Record rec;
  for (long i = 0; i < run.records; ++i, ++index) {
    if (read_record(p, end, job.file_count, rec) != Next::RECORD) {
      job.damaged = true;
      return;
    }
    TreeEntry* e = new (job.entries + index) TreeEntry{};
    fill_entry(e, rec);
    if (!finish(rec, e)) {
      job.out_of_memory = true;
      return;
    }
    e->next = index + 1 < job.total ? e + 1 : nullptr;
    e->prev = index > 0 ? e - 1 : nullptr;
    if ((i & 1023) == 0) drop_read_pages(*job.file, p, dropped);
  }
  drop_read_pages(*job.file, p, dropped, 1);
  finish.run_done();
}

// Builds each run of `facts` as a piece of its own, finishing its entries
// with what `make_finisher(run, worker)` gives; the entries come in one
// block of `pool`. Returns the block (its first entry heads the list), or
// stops the program with `read_failed` when a record is damaged and with
// the memory message when memory runs out.
template <class MakeFinisher>
TreeEntry* build_entries(const StoredFacts& facts, EntryPool& pool, const char* read_failed,
                         MakeFinisher& make_finisher) {
  BuildJob job;
  job.file = facts.file.get();
  job.runs = &facts.runs;
  job.file_count = facts.names.count;
  job.total = facts.records;
  int count = static_cast<int>(std::min<size_t>(facts.runs.size(), MAX_PIECES));
  if (facts.runs.size() > MAX_PIECES || job.total <= 0) report_and_exit(read_failed);
  job.first_index[0] = 0;
  for (int k = 0; k < count; ++k)
    job.first_index[k + 1] = job.first_index[k] + facts.runs[static_cast<size_t>(k)].records;
  if (!pool_reserve(pool, static_cast<size_t>(job.total))) out_of_memory();
  job.entries = pool.next_free;
  pool.next_free += job.total;
  auto work = [&job, &make_finisher](int k, int worker) {
    auto&& finisher = make_finisher(k, worker);
    build_run(job, k, finisher);
  };
  run_pieces(count, work);
  if (job.damaged) report_and_exit(read_failed);
  if (job.out_of_memory) out_of_memory();
  return job.entries;
}

// Counts a tree of `records` entries whose names take `name_bytes` into
// `counter` at once, or stops the program with the memory message when the
// budget cannot hold it.
void count_tree(int32_t& counter, long records, int64_t counted_name_bytes,
                int64_t resident_name_bytes) {
  int64_t counted = int64_t{records} * ENTRY_RECORD_BYTES + counted_name_bytes;
  int64_t resident = int64_t{records} * static_cast<int64_t>(sizeof(TreeEntry)) +
                     resident_name_bytes;
  if (!core_allows_block(counted, resident)) out_of_memory();
  counter += static_cast<int32_t>(counted);
}

// The checked facts of a file for a reader: `checked` when given, else
// the file mapped and checked now. Stops the program with `open_failed`
// (and the reason) when it cannot be mapped, with `read_failed` when it
// is damaged.
StoredFacts& facts_for_reading(const char* file_name, WhichTree tree, StoredFacts* checked,
                               StoredFacts& own, const char* open_failed,
                               const char* read_failed) {
  if (checked != nullptr && checked->file != nullptr) return *checked;
  std::shared_ptr<MappedFile> m = map_file(file_name);
  if (m == nullptr) report_file_failure_and_exit(open_failed, file_name, open_reason());
  if (!check_mapped(m, tree, own)) report_and_exit(read_failed);
  return own;
}

// Links the block of `count` entries at `first` after `tail` (if any).
void join_after(TreeEntry* tail, TreeEntry* first) {
  if (tail == nullptr) return;
  tail->next = first;
  first->prev = tail;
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
  facts = StoredFacts{};
  std::shared_ptr<MappedFile> m = map_file(file_name);
  return m != nullptr && check_mapped(m, tree, facts);
}

void read_physical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                             StoredFacts* checked, DefinitionHash* definitions) {
  const char* read_failed = "\nRead failed on physical data file\n";
  StoredFacts own;
  StoredFacts& facts = facts_for_reading(file_name, WhichTree::PHYSICAL, checked, own,
                                         "\nOpen of physical data file failed\n",
                                         read_failed);
  take_names(set, facts.names);
  // Every entry has its own copy of its name, all in one block.
  size_t name_bytes = 0;
  for (const RecordRun& run : facts.runs) name_bytes += run.name_bytes;
  count_tree(core().physical_tree_bytes, facts.records, static_cast<int64_t>(name_bytes),
             static_cast<int64_t>(name_bytes));
  char* names = pool_take_name_space(lists.names, name_bytes);
  if (names == nullptr) out_of_memory();
  std::vector<size_t> name_start;
  try {
    name_start.resize(facts.runs.size());
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  for (size_t k = 1; k < facts.runs.size(); ++k)
    name_start[k] = name_start[k - 1] + facts.runs[k - 1].name_bytes;
  // The definitions, for the hash of them: each worker notes those of its
  // run, in tree order, into room made beforehand (the check counted them).
  std::vector<TreeEntry*> noted[MAX_PIECES];
  if (definitions != nullptr) {
    try {
      for (size_t k = 0; k < facts.runs.size(); ++k)
        noted[k].reserve(static_cast<size_t>(facts.runs[k].definitions));
    } catch (const std::bad_alloc&) {
      report_and_exit(INDEX_FAILED_MESSAGE);
    }
  }
  struct Finisher {
    char* next;
    std::vector<TreeEntry*>* noted;
    bool operator()(const Record& rec, TreeEntry* e) {
      char* copy = next;
      std::memcpy(copy, rec.name, static_cast<size_t>(rec.length) + 1);
      next += rec.length + 1;
      e->name = copy;
      if (noted == nullptr || e->kind != DEFN) return true;
      if (noted->size() == noted->capacity()) return false;
      noted->push_back(e);
      return true;
    }
    void run_done() {}
  };
  auto make_finisher = [&](int k, int) {
    return Finisher{names + name_start[static_cast<size_t>(k)],
                    definitions != nullptr ? &noted[k] : nullptr};
  };
  TreeEntry* first = build_entries(facts, lists.physical_pool, read_failed, make_finisher);
  join_after(lists.physical_tail, first);
  if (lists.physical_head == nullptr) lists.physical_head = first;
  lists.physical_tail = first + facts.records - 1;
  facts.file.reset();
  if (definitions == nullptr) return;
  size_t count = 0;
  for (size_t k = 0; k < facts.runs.size(); ++k) count += noted[k].size();
  if (!start_definition_hash(*definitions, count)) report_and_exit(INDEX_FAILED_MESSAGE);
  for (size_t k = 0; k < facts.runs.size(); ++k)
    for (TreeEntry* e : noted[k]) add_definition(*definitions, e);
}

void read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                            const IndexTable& table, StoredFacts* checked) {
  DefinitionHash definitions;
  if (!hash_index_table(table, definitions)) out_of_memory();
  read_logical_data_file(file_name, lists, set, definitions, checked);
}

void read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                            const DefinitionHash& definitions, StoredFacts* checked) {
  const char* read_failed = "\nRead failed on logical data file\n";
  StoredFacts own;
  StoredFacts& facts = facts_for_reading(file_name, WhichTree::LOGICAL, checked, own,
                                         "\nOpen of logical data file failed\n",
                                         read_failed);
  take_names(set, facts.names);
  lists.logical_head = lists.logical_tail = nullptr;
  count_tree(core().logical_tree_bytes, facts.records, 0, 0);
  // A name is answered from those the worker met lately, else from the
  // hash of the definitions; a name with no definition gets one copy,
  // shared by every worker through `shared`, which each worker asks once
  // per name (its own cache).
  std::mutex lock;
  NameCache shared;
  auto resolve_shared = [&](const Record& rec) -> const char* {
    std::lock_guard<std::mutex> hold(lock);
    NameCache::Slot* s = find_slot(shared, rec);
    if (s == nullptr) return nullptr;
    if (s->name == nullptr) {
      int32_t bytes = rec.length + 1;
      if (!core_allows(bytes)) return nullptr;
      s->name = pool_copy_name(lists.names, rec.name, static_cast<size_t>(rec.length));
      if (s->name == nullptr) return nullptr;
      core().logical_tree_bytes += bytes;
    }
    return s->name;
  };
  // The names a worker met last, by their hash: most trees name the same
  // few functions over and over, and these answer them at once.
  constexpr size_t RECENT_NAMES = 256;
  struct RecentName {
    char key[MAX_NAME];
    int16_t length = 0;
    const char* name = nullptr;
  };
  struct Finisher {
    RecentName* lately = nullptr;  // RECENT_NAMES of them
    NameCache own_cache;
    const DefinitionHash* definitions = nullptr;
    decltype(resolve_shared)* shared_name = nullptr;
    bool operator()(const Record& rec, TreeEntry* e) {
      size_t length = static_cast<size_t>(rec.length);
      RecentName& recent = lately[name_hash(rec.name, length) % RECENT_NAMES];
      if (recent.length == rec.length && std::memcmp(recent.key, rec.name, length) == 0) {
        e->name = recent.name;
        return true;
      }
      if (TreeEntry* defn = find_hashed_definition(*definitions, rec.name, length)) {
        e->name = defn->name;
      } else {
        NameCache::Slot* s = find_slot(own_cache, rec);
        if (s == nullptr) return false;
        if (s->name == nullptr) s->name = (*shared_name)(rec);
        e->name = s->name;
        if (e->name == nullptr) return false;
      }
      std::memcpy(recent.key, rec.name, length);
      recent.length = rec.length;
      recent.name = e->name;
      return true;
    }
    void run_done() {}
  };
  // Each worker's cache is made here, so that the workers allocate only
  // when they meet more distinct names than it has room for.
  Finisher finishers[MAX_WORKERS];
  int workers = workers_for(static_cast<int>(facts.runs.size()));
  std::vector<RecentName> recent;
  try {
    recent.resize(static_cast<size_t>(workers) * RECENT_NAMES);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  for (int w = 0; w < workers; ++w) {
    finishers[w].lately = recent.data() + static_cast<size_t>(w) * RECENT_NAMES;
    finishers[w].definitions = &definitions;
    finishers[w].shared_name = &resolve_shared;
    if (!grow(finishers[w].own_cache)) out_of_memory();
  }
  auto make_finisher = [&finishers](int, int worker) -> Finisher& {
    return finishers[worker];
  };
  TreeEntry* first = build_entries(facts, lists.logical_pool, read_failed, make_finisher);
  lists.logical_head = first;
  lists.logical_tail = first + facts.records - 1;
  facts.file.reset();
}

}  // namespace analyser
