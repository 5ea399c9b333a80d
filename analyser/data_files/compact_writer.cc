// Laying out a physical data file in the compact form: the distinct names
// numbered in the order the tree first names them, then every part of the
// file encoded straight into one block of memory of its exact size.
#include <cstring>
#include <new>
#include <vector>

#include "core_tally.h"
#include "data_files/compact.h"
#include "data_files/file_image.h"

namespace analyser::data_files {

namespace {

uint64_t name_hash(const char* name, size_t length) {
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
  return h ^ (h >> 29);
}

// The distinct names of a tree, numbered as first met.
struct NameNumbers {
  std::vector<uint32_t> slots;  // number + 1, 0 when free
  std::vector<uint32_t> hashes;
  std::vector<const char*> names;  // by number
  std::vector<uint16_t> lengths;
  size_t text_bytes = 0;
};

// The number of `name`, given it if it is new.
uint32_t number_of(NameNumbers& t, const char* name, size_t length) {
  uint64_t h = name_hash(name, length);
  uint32_t tag = static_cast<uint32_t>(h >> 32);
  size_t mask = t.slots.size() - 1;
  for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
    uint32_t s = t.slots[i];
    if (s == 0) {
      uint32_t number = static_cast<uint32_t>(t.names.size());
      t.slots[i] = number + 1;
      t.hashes[i] = tag;
      t.names.push_back(name);
      t.lengths.push_back(static_cast<uint16_t>(length));
      t.text_bytes += length + 1;
      if (t.names.size() * 2 > t.slots.size()) {
        // Grown before it is half full, every name placed again.
        std::vector<uint32_t> old = std::move(t.slots);
        t.slots.assign(old.size() * 2, 0);
        t.hashes.assign(old.size() * 2, 0);
        size_t grown = t.slots.size() - 1;
        for (uint32_t n : old) {
          if (n == 0) continue;
          uint64_t hn = name_hash(t.names[n - 1], t.lengths[n - 1]);
          size_t j = static_cast<size_t>(hn) & grown;
          while (t.slots[j] != 0) j = (j + 1) & grown;
          t.slots[j] = n;
          t.hashes[j] = static_cast<uint32_t>(hn >> 32);
        }
      }
      return number;
    }
    if (t.hashes[i] == tag && t.lengths[s - 1] == length &&
        std::memcmp(t.names[s - 1], name, length) == 0)
      return s - 1;
  }
}

}  // namespace

Status compact_image(const TreeLists& lists, const SourceSet& set, const FileFlags& file,
                     FileImage& image, bool& fits) {
  fits = false;
  const TreeEntry* head = lists.physical_head;
  if (head == nullptr) return {};
  uint64_t records = 0, record_name_bytes = 0;
  uint32_t file_runs = 0, definitions = 0;
  int previous_file = -1;
  for (const TreeEntry* e = head; e != nullptr; e = e->next) {
    if (e->level < -128 || e->level > 127 || e->kind < PROTO || e->kind > REF) return {};
    if (e->file_index != previous_file) ++file_runs;
    previous_file = e->file_index;
    if (e->kind == DEFN) ++definitions;
    record_name_bytes += std::strlen(e->name) + 1;
    ++records;
  }
  if (records > UINT32_MAX) return {};
  fits = true;
  NameNumbers numbers;
  std::vector<uint32_t> numbered;
  try {
    numbers.slots.assign(1024, 0);
    numbers.hashes.assign(1024, 0);
    numbered.reserve(records);
    for (const TreeEntry* e = head; e != nullptr; e = e->next)
      numbered.push_back(number_of(numbers, e->name, std::strlen(e->name)));
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  uint32_t names = static_cast<uint32_t>(numbers.names.size());
  size_t width = name_slot_width(set);
  size_t first_end = 2 + width * static_cast<size_t>(set.count) + 2 + std::strlen(head->name) + 1 +
                     RECORD_BYTES;
  size_t header = compact_header_at(first_end);
  size_t runs_at = header + COMPACT_HEADER;
  size_t records_at = runs_at + COMPACT_FILE_RUN * file_runs;
  size_t starts_at = records_at + COMPACT_RECORD * records;
  size_t text_at = starts_at + 4 * (static_cast<size_t>(names) + 1);
  if (numbers.text_bytes > UINT32_MAX) {
    fits = false;
    return {};
  }
  if (!make_image(image, text_at + numbers.text_bytes)) return memory_status();
  unsigned char* out = image.bytes.get();
  size_t at = put_name_slots(out, set, width);
  std::memset(out + at, 0, header - at);
  encode_record(out + at, head, file.flags);
  out[at + 2 + std::strlen(head->name) + 1 + SPARE_TAG + 1] = COMPACT_TAG_SECOND;
  image.checksum_at = at + 2 + std::strlen(head->name) + 1 + SPARE_CHECKSUM;
  image.has_checksum = true;
  unsigned char* h = out + header;
  put_le32(h, static_cast<uint32_t>(records));
  put_le32(h + 4, names);
  put_le32(h + 8, static_cast<uint32_t>(numbers.text_bytes));
  put_le32(h + 12, file_runs);
  put_le32(h + 16, file.source_facts);
  put_le32(h + 20, definitions);
  put_le32(h + 24, static_cast<uint32_t>(record_name_bytes));
  put_le32(h + 28, static_cast<uint32_t>(record_name_bytes >> 32));
  unsigned char* run = out + runs_at;
  unsigned char* rec = out + records_at;
  uint32_t in_run = 0;
  size_t index = 0;
  for (const TreeEntry* e = head; e != nullptr; e = e->next, ++index) {
    encode_compact(rec, numbered[index], e);
    rec += COMPACT_RECORD;
    ++in_run;
    if (e->next == nullptr || e->next->file_index != e->file_index) {
      put_le32(run, in_run);
      put_le16(run + 4, static_cast<uint16_t>(e->file_index));
      put_le16(run + 6, 0);
      run += COMPACT_FILE_RUN;
      in_run = 0;
    }
  }
  unsigned char* start = out + starts_at;
  unsigned char* text = out + text_at;
  uint32_t offset = 0;
  for (uint32_t n = 0; n < names; ++n) {
    put_le32(start + 4 * n, offset);
    std::memcpy(text + offset, numbers.names[n], numbers.lengths[n]);
    text[offset + numbers.lengths[n]] = 0;
    offset += numbers.lengths[n] + 1u;
  }
  put_le32(start + 4 * names, offset);
  return {};
}

}  // namespace analyser::data_files
