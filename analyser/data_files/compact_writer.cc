// Laying out a physical data file in the compact form: the list walked
// once to find its blocks and file runs, then each block numbered and
// encoded on its own (by several workers at once for a large tree): its
// records straight into the file's part of them, its distinct names, in
// the order its records first name them, into a part of its own. A block
// needs nothing from another, so the bytes never depend on how many
// workers there are, and each worker's table of names stays small enough
// to be looked up in cache.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core_tally.h"
#include "data_files/compact.h"
#include "data_files/file_image.h"
#include "threads/worker_threads.h"

namespace analyser::data_files {

namespace {

// A block's table starts this large and doubles when half full: most
// blocks name some thousands of distinct names, and a small table stays in
// cache.
constexpr size_t FIRST_TABLE_SLOTS = 1 << 14;

uint32_t name_hash(const char* name, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ length;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t w;
    std::memcpy(&w, name + at, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  }
  uint64_t w = 0;
  std::memcpy(&w, name + at, length - at);
  h = (h ^ w) * 0x94D049BB133111EBULL;
  return static_cast<uint32_t>((h ^ (h >> 29)) >> 32);
}

// A worker's table of one block's names, used again for each block: each
// slot holds a name's hash (high half) and its number + 1 (low half; 0
// when free).
struct NameTable {
  std::vector<uint64_t> slots;
  std::vector<uint32_t> starts;  // where each name begins in `text`
  std::vector<char> text;
};

// Doubles the table, every name placed again by its hash.
void grow(NameTable& t) {
  std::vector<uint64_t> old = std::move(t.slots);
  t.slots.assign(old.size() * 2, 0);
  size_t mask = t.slots.size() - 1;
  for (uint64_t slot : old) {
    if (slot == 0) continue;
    size_t j = (slot >> 32) & mask;
    while (t.slots[j] != 0) j = (j + 1) & mask;
    t.slots[j] = slot;
  }
}

// What a block gives the file: its names' part, its record name bytes and
// definitions.
struct Block {
  const TreeEntry* first = nullptr;
  size_t index = 0;  // of its first record
  size_t count = 0;
  std::vector<unsigned char> names;  // starts and text, as in the file
  uint32_t name_count = 0;
  uint64_t name_bytes = 0;
  uint32_t definitions = 0;
};

// Numbers and encodes one block (bad_alloc when memory runs out).
void encode_block(Block& b, NameTable& t, unsigned char* records) {
  if (t.slots.size() != FIRST_TABLE_SLOTS)
    t.slots.assign(FIRST_TABLE_SLOTS, 0);
  else
    std::fill(t.slots.begin(), t.slots.end(), 0);
  t.starts.assign(1, 0);
  t.text.clear();
  const TreeEntry* e = b.first;
  for (size_t i = 0; i < b.count; ++i, e = e->next) {
    // The next entry's name is fetched while this one is looked up.
    if (e->next != nullptr) __builtin_prefetch(e->next->name);
    size_t length = std::strlen(e->name);
    uint32_t h = name_hash(e->name, length);
    size_t mask = t.slots.size() - 1;
    size_t j = h & mask;
    uint32_t n;
    for (;; j = (j + 1) & mask) {
      uint64_t slot = t.slots[j];
      n = static_cast<uint32_t>(slot);
      if (n == 0) break;
      if (static_cast<uint32_t>(slot >> 32) == h && t.starts[n] - t.starts[n - 1] == length + 1 &&
          std::memcmp(t.text.data() + t.starts[n - 1], e->name, length) == 0)
        break;
    }
    if (n == 0) {
      t.text.insert(t.text.end(), e->name, e->name + length + 1);
      t.starts.push_back(static_cast<uint32_t>(t.text.size()));
      n = static_cast<uint32_t>(t.starts.size() - 1);
      t.slots[j] = (uint64_t{h} << 32) | n;
      if (2 * n > t.slots.size()) grow(t);
    }
    encode_compact(records + COMPACT_RECORD * (b.index + i), n - 1, e);
    b.name_bytes += length + 1;
    if (e->kind == DEFN) ++b.definitions;
  }
  b.name_count = static_cast<uint32_t>(t.starts.size() - 1);
  b.names.resize(4 * t.starts.size() + t.text.size());
  for (size_t k = 0; k < t.starts.size(); ++k) put_le32(b.names.data() + 4 * k, t.starts[k]);
  std::memcpy(b.names.data() + 4 * t.starts.size(), t.text.data(), t.text.size());
}

// Walks the tree once: whether it fits the compact fields, its file runs,
// and its blocks. False when it does not fit.
bool walk_tree(const TreeEntry* head, std::vector<Block>& blocks,
               std::vector<std::pair<uint32_t, int16_t>>& runs, size_t& records) {
  records = 0;
  for (const TreeEntry* e = head; e != nullptr; e = e->next, ++records) {
    if (e->level < -128 || e->level > 127 || e->kind < PROTO || e->kind > REF) return false;
    if (records % COMPACT_BLOCK == 0) {
      blocks.emplace_back();
      blocks.back().first = e;
      blocks.back().index = records;
    }
    ++blocks.back().count;
    if (runs.empty() || runs.back().second != e->file_index) runs.push_back({0, e->file_index});
    ++runs.back().first;
  }
  return records <= INT32_MAX;
}

}  // namespace

Status compact_image(const TreeLists& lists, const SourceSet& set, const FileFlags& file,
                     FileImage& image, bool& fits) {
  fits = false;
  const TreeEntry* head = lists.physical_head;
  if (head == nullptr) return {};
  std::vector<Block> blocks;
  std::vector<std::pair<uint32_t, int16_t>> runs;
  size_t records = 0;
  try {
    if (!walk_tree(head, blocks, runs, records)) return {};
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  fits = true;
  if (!make_part(image, 1, COMPACT_RECORD * records)) return memory_status();
  unsigned char* room = image.part[1].get();
  // Each piece encodes a stretch of whole blocks with its worker's table.
  int pieces = static_cast<int>(std::min<size_t>(blocks.size(), MAX_PIECES));
  NameTable tables[MAX_WORKERS];
  bool short_of_memory[MAX_PIECES] = {};
  auto work = [&](int k, int worker) {
    size_t from = blocks.size() * static_cast<size_t>(k) / static_cast<size_t>(pieces);
    size_t to = blocks.size() * static_cast<size_t>(k + 1) / static_cast<size_t>(pieces);
    try {
      for (size_t b = from; b < to; ++b) encode_block(blocks[b], tables[worker], room);
    } catch (const std::bad_alloc&) {
      short_of_memory[k] = true;
    }
  };
  run_pieces(pieces, work);
  for (int k = 0; k < pieces; ++k)
    if (short_of_memory[k]) return memory_status();
  uint64_t record_name_bytes = 0;
  uint32_t definitions = 0;
  for (const Block& b : blocks) {
    record_name_bytes += b.name_bytes;
    definitions += b.definitions;
  }
  size_t width = name_slot_width(set);
  size_t head_length = std::strlen(head->name);
  size_t first_end = 2 + width * static_cast<size_t>(set.count) + 2 + head_length + 1 +
                     RECORD_BYTES;
  size_t header = compact_header_at(first_end);
  size_t runs_at = header + COMPACT_HEADER;
  size_t blocks_at = runs_at + COMPACT_FILE_RUN * runs.size();
  size_t records_at = blocks_at + COMPACT_BLOCK_ENTRY * blocks.size();
  if (!make_part(image, 0, records_at)) return memory_status();
  unsigned char* out = image.part[0].get();
  size_t at = put_name_slots(out, set, width);
  std::memset(out + at, 0, header - at);
  encode_record(out + at, head, file.flags);
  out[at + 2 + head_length + 1 + SPARE_TAG + 1] = COMPACT_TAG_SECOND;
  image.checksum_at = at + 2 + head_length + 1 + SPARE_CHECKSUM;
  image.has_checksum = true;
  unsigned char* h = out + header;
  put_le32(h, static_cast<uint32_t>(records));
  put_le32(h + 4, static_cast<uint32_t>(blocks.size()));
  put_le32(h + 8, static_cast<uint32_t>(runs.size()));
  put_le32(h + 12, file.source_facts);
  put_le32(h + 16, definitions);
  put_le32(h + 20, 0);
  put_le64(h + 24, record_name_bytes);
  for (size_t k = 0; k < runs.size(); ++k) {
    unsigned char* run = out + runs_at + COMPACT_FILE_RUN * k;
    put_le32(run, runs[k].first);
    put_le16(run + 4, static_cast<uint16_t>(runs[k].second));
    put_le16(run + 6, 0);
  }
  uint64_t names_at = records_at + COMPACT_RECORD * records;
  for (size_t b = 0; b < blocks.size(); ++b) {
    unsigned char* entry = out + blocks_at + COMPACT_BLOCK_ENTRY * b;
    const Block& block = blocks[b];
    put_le32(entry, block.name_count);
    put_le32(entry + 4, static_cast<uint32_t>(block.names.size() - 4 * (block.name_count + 1)));
    put_le64(entry + 8, names_at);
    names_at += block.names.size();
  }
  // The blocks' names follow, one after the other, each from its own
  // memory.
  try {
    image.more.reserve(blocks.size());
    for (Block& block : blocks) image.more.push_back(std::move(block.names));
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  return {};
}

}  // namespace analyser::data_files
