// Writing and reading the data files: a buffered writer that builds the
// new file under a temporary name and renames it into place, and a reader
// that checks every record before it is trusted.
#include "data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core_tally.h"
#include "fatal.h"

namespace analyser {

namespace {

constexpr size_t IO_BUFFER = 1 << 20;

// ---- Writing -------------------------------------------------------------

struct Writer {
  int fd = -1;
  std::vector<unsigned char> buffer;
  bool failed = false;
  int error = 0;  // errno of the first failure
};

void flush(Writer& w) {
  size_t done = 0;
  while (!w.failed && done < w.buffer.size()) {
    ssize_t n = ::write(w.fd, w.buffer.data() + done, w.buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      w.failed = true;
      w.error = n < 0 ? errno : ENOSPC;
    } else done += static_cast<size_t>(n);
  }
  w.buffer.clear();
}

inline void put_bytes(Writer& w, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  w.buffer.insert(w.buffer.end(), p, p + size);
  if (w.buffer.size() >= IO_BUFFER) flush(w);
}

inline void put16(Writer& w, int16_t value) {
  auto u = static_cast<uint16_t>(value);
  unsigned char b[2] = {static_cast<unsigned char>(u & 0xff),
                        static_cast<unsigned char>(u >> 8)};
  put_bytes(w, b, 2);
}

void put_entry(Writer& w, const TreeEntry* e) {
  size_t length = std::strlen(e->name);
  unsigned char rec[2 + MAX_NAME + 1 + RECORD_BYTES] = {};
  rec[0] = static_cast<unsigned char>(length & 0xff);
  rec[1] = static_cast<unsigned char>(length >> 8);
  std::memcpy(rec + 2, e->name, length);
  unsigned char* r = rec + 2 + length + 1;
  // The line field keeps the low 16 bits; the full number follows the tag.
  const int16_t fields[5] = {e->level, e->kind,
                             static_cast<int16_t>(static_cast<uint16_t>(e->line)),
                             e->tally, e->file_index};
  for (int i = 0; i < 5; ++i) {
    auto u = static_cast<uint16_t>(fields[i]);
    r[2 * i] = static_cast<unsigned char>(u & 0xff);
    r[2 * i + 1] = static_cast<unsigned char>(u >> 8);
  }
  r[SPARE_TAG] = RECORD_TAG[0];
  r[SPARE_TAG + 1] = RECORD_TAG[1];
  auto line = static_cast<uint32_t>(e->line);
  for (int i = 0; i < 4; ++i)
    r[SPARE_LINE + i] = static_cast<unsigned char>((line >> (8 * i)) & 0xff);
  put_bytes(w, rec, 2 + length + 1 + RECORD_BYTES);
}

// ---- Reading -------------------------------------------------------------

struct Reader {
  int fd = -1;
  std::vector<unsigned char> buffer;
  size_t pos = 0;
  size_t end = 0;
  bool eof = false;
};

// Fills `out` with exactly `size` bytes; false at the end of the file.
bool get_bytes(Reader& r, void* out, size_t size) {
  auto* dst = static_cast<unsigned char*>(out);
  while (size > 0) {
    if (r.pos == r.end) {
      if (r.eof) return false;
      ssize_t n = ::read(r.fd, r.buffer.data(), r.buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        r.eof = true;
        return false;
      }
      r.pos = 0;
      r.end = static_cast<size_t>(n);
    }
    size_t take = std::min(size, r.end - r.pos);
    std::memcpy(dst, r.buffer.data() + r.pos, take);
    r.pos += take;
    dst += take;
    size -= take;
  }
  return true;
}

// True when nothing is left to read.
bool at_end(Reader& r) {
  if (r.pos < r.end) return false;
  unsigned char probe;
  if (!get_bytes(r, &probe, 1)) return true;
  --r.pos;
  return false;
}

int16_t get16(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int32_t get32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) |
                              (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

struct Record {
  int16_t length;
  char name[MAX_NAME + 1];
  int16_t fields[5];
  int32_t line;  // the full line number: from the tag, else the field
};

enum class Next { RECORD, END, DAMAGED };

// Reads the name list; false when it is damaged.
bool read_name_list(Reader& r, SourceSet& set) {
  unsigned char b[2];
  if (!get_bytes(r, b, 2)) return false;
  int16_t count = get16(b);
  if (count < 1 || count > MAX_SOURCES) return false;
  SourceSet names;
  names.count = count;
  for (int i = 0; i < count; ++i) {
    char slot[NAME_SLOT];
    if (!get_bytes(r, slot, NAME_SLOT)) return false;
    if (std::memchr(slot, 0, NAME_SLOT) == nullptr) return false;
    std::memset(names.names[i], 0, NAME_SLOT);
    std::strcpy(names.names[i], slot);
  }
  bool keep_switch = set.no_recursion_check;
  set = names;
  set.no_recursion_check = keep_switch;
  return true;
}

Next read_record(Reader& r, int16_t file_count, Record& rec) {
  unsigned char b[2];
  if (at_end(r)) return Next::END;
  if (!get_bytes(r, b, 2)) return Next::DAMAGED;
  rec.length = get16(b);
  if (rec.length < 1 || rec.length > MAX_NAME) return Next::DAMAGED;
  if (!get_bytes(r, rec.name, static_cast<size_t>(rec.length) + 1))
    return Next::DAMAGED;
  if (rec.name[rec.length] != '\0' ||
      std::strlen(rec.name) != static_cast<size_t>(rec.length))
    return Next::DAMAGED;
  unsigned char body[RECORD_BYTES];
  if (!get_bytes(r, body, RECORD_BYTES)) return Next::DAMAGED;
  for (int i = 0; i < 5; ++i) rec.fields[i] = get16(body + 2 * i);
  rec.line = rec.fields[2];
  if (body[SPARE_TAG] == RECORD_TAG[0] && body[SPARE_TAG + 1] == RECORD_TAG[1]) {
    rec.line = get32(body + SPARE_LINE);
    // The two forms of the number must agree.
    if (static_cast<int16_t>(static_cast<uint16_t>(rec.line)) != rec.fields[2])
      return Next::DAMAGED;
  }
  int16_t kind = rec.fields[1], file = rec.fields[4];
  if (kind < PROTO || kind > LABEL) return Next::DAMAGED;
  if (file < 0 || file >= file_count) return Next::DAMAGED;
  return Next::RECORD;
}

bool open_reader(Reader& r, const char* file_name) {
  r.fd = ::open(file_name, O_RDONLY | O_CLOEXEC);
  if (r.fd < 0) return false;
  r.buffer.resize(IO_BUFFER);
  return true;
}

void close_reader(Reader& r) {
  if (r.fd >= 0) ::close(r.fd);
  r.fd = -1;
}

void fill_entry(TreeEntry* e, const Record& rec) {
  e->level = rec.fields[0];
  e->kind = rec.fields[1];
  e->line = rec.line;
  e->tally = rec.fields[3];
  e->file_index = rec.fields[4];
  e->next = e->prev = nullptr;
}

[[noreturn]] void out_of_memory() {
  report_and_exit("\nCannot allocate any more memory\n");
}

}  // namespace

void write_data_file(const char* file_name, WhichTree tree,
                     const TreeLists& lists, const SourceSet& set,
                     const char* partner) {
  const char* failure = tree == WhichTree::PHYSICAL
                            ? "\nCreate of physical data file open failed\n"
                            : "\nCreate of logical data file open failed\n";
  std::string temp = std::string(file_name) + ".tmp" + std::to_string(getpid());
  Writer w;
  w.fd = ::open(temp.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
  put16(w, set.count);
  for (int i = 0; i < set.count; ++i) {
    char slot[NAME_SLOT] = {};
    std::strncpy(slot, set.names[i], NAME_SLOT - 1);
    put_bytes(w, slot, NAME_SLOT);
  }
  const TreeEntry* head =
      tree == WhichTree::PHYSICAL ? lists.physical_head : lists.logical_head;
  for (const TreeEntry* e = head; e != nullptr; e = e->next) put_entry(w, e);
  flush(w);
  if (::close(w.fd) != 0 && !w.failed) {
    w.failed = true;
    w.error = errno;
  }
  if (!w.failed && ::rename(temp.c_str(), file_name) != 0) {
    w.failed = true;
    w.error = errno;
  }
  if (w.failed) {
    ::unlink(temp.c_str());
    ::unlink(file_name);
    if (partner != nullptr) ::unlink(partner);
    report_file_failure_and_exit(failure, file_name, std::strerror(w.error));
  }
}

bool data_file_is_sound(const char* file_name, SourceSet& names) {
  Reader r;
  if (!open_reader(r, file_name)) return false;
  bool sound = read_name_list(r, names);
  long records = 0;
  Record rec;
  while (sound) {
    Next next = read_record(r, names.count, rec);
    if (next == Next::END) break;
    if (next == Next::DAMAGED) sound = false;
    ++records;
  }
  close_reader(r);
  return sound && records > 0;
}

void read_physical_data_file(const char* file_name, TreeLists& lists,
                             SourceSet& set) {
  Reader r;
  if (!open_reader(r, file_name))
    report_file_failure_and_exit("\nOpen of physical data file failed\n",
                                 file_name, std::strerror(errno));
  if (!read_name_list(r, set)) {
    close_reader(r);
    report_and_exit("\nRead failed on physical data file\n");
  }
  Record rec;
  while (read_record(r, set.count, rec) == Next::RECORD) {
    int32_t bytes = rec.length + 23;
    if (!core_allows(bytes)) out_of_memory();
    TreeEntry* e;
    try {
      e = pool_new_entry(lists.physical_pool);
      e->name = pool_copy_name(lists.names, rec.name,
                               static_cast<size_t>(rec.length));
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    fill_entry(e, rec);
    core().physical_tree_bytes += bytes;
    append_entry(lists, e);
  }
  close_reader(r);
}

void read_logical_data_file(const char* file_name, TreeLists& lists,
                            SourceSet& set, const IndexTable& table) {
  Reader r;
  if (!open_reader(r, file_name))
    report_file_failure_and_exit("\nOpen of logical data file failed\n",
                                 file_name, std::strerror(errno));
  if (!read_name_list(r, set)) {
    close_reader(r);
    report_and_exit("\nRead failed on logical data file\n");
  }
  lists.logical_head = lists.logical_tail = nullptr;
  Record rec;
  while (read_record(r, set.count, rec) == Next::RECORD) {
    if (!core_allows(RECORD_BYTES)) out_of_memory();
    TreeEntry* node;
    try {
      node = pool_new_entry(lists.logical_pool);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    core().logical_tree_bytes += RECORD_BYTES;
    fill_entry(node, rec);
    TreeEntry* defn = find_definition(rec.name, table);
    if (defn != nullptr) {
      node->name = defn->name;
    } else {
      if (!core_allows(rec.length + 1)) out_of_memory();
      try {
        node->name = pool_copy_name(lists.names, rec.name,
                                    static_cast<size_t>(rec.length));
      } catch (const std::bad_alloc&) {
        out_of_memory();
      }
      core().logical_tree_bytes += rec.length + 1;
    }
    lists.logical_new = node;
    if (lists.logical_tail == nullptr)
      lists.logical_head = node;
    else
      lists.logical_tail->next = node;
    lists.logical_tail = node;
  }
  lists.logical_new = nullptr;
  close_reader(r);
}

}  // namespace analyser
