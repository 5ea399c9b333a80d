// Writing a data file in the record-per-name layout. The list is taken in
// rounds of ROUND_CHUNKS chunks of CHUNK_ENTRIES entries; in each round the
// workers encode the chunks into buffers of their own while one of them
// hashes and writes the round before (the chunks in order) and
// another walks the list to find where the next round's chunks start. Two
// sets of buffers take turns and are used again from round to round, so
// the file takes no fresh memory of its size (on a machine where each
// fresh page costs as much as writing several to the file), and a chunk is
// still in cache when it is hashed. The chunks are cut by entry count
// alone, so the bytes never depend on the number of workers. The checksum
// goes into the first record at the end.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "core_tally.h"
#include "data_files/checksum.h"
#include "data_files/file_image.h"
#include "threads/worker_threads.h"

namespace analyser::data_files {

namespace {

constexpr size_t CHUNK_ENTRIES = 32768;
constexpr int ROUND_CHUNKS = 8;
constexpr size_t FIRST_CAPACITY = 2 << 20;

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

// The encoded records of one chunk; the buffer grows (and stays grown)
// when a chunk of long names needs it.
struct Chunk {
  std::unique_ptr<unsigned char[]> bytes;
  size_t capacity = 0;
  size_t size = 0;
  bool short_of_memory = false;
};

bool grow(Chunk& c, size_t need) {
  size_t capacity = std::max(FIRST_CAPACITY, c.capacity);
  while (capacity < need) capacity *= 2;
  if (capacity == c.capacity) return true;
  std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[capacity]);
  if (bigger == nullptr) return false;
  if (c.size > 0) std::memcpy(bigger.get(), c.bytes.get(), c.size);
  c.bytes = std::move(bigger);
  c.capacity = capacity;
  return true;
}

struct Writer {
  int fd = -1;
  const TreeEntry* head = nullptr;
  const FileFlags* file = nullptr;
  FileHash hash;
  int error = 0;
  // Where each chunk of a round starts (nullptr: no chunk), for the round
  // being encoded and the one after it, and where the round after that
  // starts.
  const TreeEntry* starts[2][ROUND_CHUNKS] = {};
  const TreeEntry* next_round = nullptr;
  Chunk chunks[2][ROUND_CHUNKS];
  int encoded[2] = {0, 0};  // the chunks of each set still to be written
  int64_t written = 0;

  // Finds where the chunks of the round starting at next_round start.
  void walk(int set) {
    const TreeEntry* e = next_round;
    for (int k = 0; k < ROUND_CHUNKS; ++k) {
      starts[set][k] = e;
      for (size_t n = 0; n < CHUNK_ENTRIES && e != nullptr; ++n) e = e->next;
    }
    next_round = e;
  }

  void encode(int set, int k) {
    Chunk& c = chunks[set][k];
    c.size = 0;
    const TreeEntry* e = starts[set][k];
    for (size_t n = 0; n < CHUNK_ENTRIES && e != nullptr; ++n, e = e->next) {
      if (c.size + MAX_RECORD > c.capacity && !grow(c, c.size + MAX_RECORD)) {
        c.short_of_memory = true;
        return;
      }
      unsigned char* out = c.bytes.get() + c.size;
      size_t size = encode_record(out, e, e == head ? file->flags : 0);
      if (e == head->next && (file->flags & FILE_SOURCE_FACTS) != 0)
        put_le32(out + size - RECORD_BYTES + SPARE_SOURCE_FACTS, file->source_facts);
      c.size += size;
    }
  }

  // Hashes and writes the chunks of a round in order, each while it is in
  // cache; the file's blocks are reserved first, which costs the file
  // system less than reserving them as the pages are written.
  void write(int set) {
    for (int k = 0; k < encoded[set] && error == 0; ++k) {
      Chunk& c = chunks[set][k];
      hash_feed(hash, c.bytes.get(), c.size);
      reserve_room(fd, written, c.size);
      error = write_bytes(fd, c.bytes.get(), c.size);
      written += c.size;
    }
  }
};

}  // namespace

Status write_parts_layout(int fd, WhichTree tree, const TreeEntry* head, const SourceSet& set,
                          const FileFlags& file, int& error) {
  error = 0;
  size_t width = name_slot_width(set);
  size_t names_bytes = 2 + width * static_cast<size_t>(set.count);
  std::unique_ptr<Writer> w(new (std::nothrow) Writer);
  std::unique_ptr<unsigned char[]> names(new (std::nothrow) unsigned char[names_bytes]);
  if (w == nullptr || names == nullptr) return memory_status();
  w->fd = fd;
  w->head = head;
  w->file = &file;
  hash_start(w->hash, tree);
  put_name_slots(names.get(), set, width);
  hash_feed(w->hash, names.get(), names_bytes);
  error = write_bytes(fd, names.get(), names_bytes);
  if (error != 0 || head == nullptr) return {};
  w->next_round = head;
  w->walk(0);
  // Round r encodes the chunks of set r % 2 while the other set, encoded
  // in round r - 1, is written and the chunks of round r + 1 are found.
  for (int round = 0;; ++round) {
    int now = round % 2, before = 1 - now;
    bool write_before = w->encoded[before] > 0;
    bool walk_next = w->next_round != nullptr;
    int encodes = 0;
    while (encodes < ROUND_CHUNKS && w->starts[now][encodes] != nullptr) ++encodes;
    w->encoded[now] = encodes;
    if (!walk_next) std::fill(w->starts[before], w->starts[before] + ROUND_CHUNKS, nullptr);
    int tasks = (write_before ? 1 : 0) + (walk_next ? 1 : 0) + encodes;
    if (tasks == 0) break;
    // The longest task first: the write, then the walk, then the chunks.
    auto work = [&](int piece, int) {
      if (write_before && piece-- == 0) return w->write(before);
      if (walk_next && piece-- == 0) return w->walk(before);
      w->encode(now, piece);
    };
    if (tasks == 1)
      work(0, 0);
    else
      run_pieces(tasks, work);
    for (int k = 0; k < encodes; ++k)
      if (w->chunks[now][k].short_of_memory) return memory_status();
    w->encoded[before] = 0;
    if (w->error != 0) break;
  }
  error = w->error;
  if (error != 0) return {};
  unsigned char sum[4];
  put_le32(sum, hash_finish(w->hash));
  off_t field = static_cast<off_t>(names_bytes + 2 + std::strlen(head->name) + 1 + SPARE_CHECKSUM);
  if (::pwrite(fd, sum, 4, field) != 4) error = errno;
  return {};
}

}  // namespace analyser::data_files
