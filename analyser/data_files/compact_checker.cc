// Checking the compact body of a physical data file: its parts where the
// header puts them, every file run, block, name start and record within
// bounds, the first record the same entry as the record-per-name one
// before the body, and the checksum of the whole file. The blocks and the
// checksum are checked by several workers at once for a large file, each
// its own blocks and stretch of bytes (the checksum's sums add up).
#include <algorithm>
#include <new>

#include "data_files/checker.h"
#include "data_files/checksum.h"
#include "data_files/compact.h"
#include "core_tally.h"
#include "fatal.h"
#include "threads/worker_threads.h"

namespace analyser::data_files {

namespace {

constexpr size_t BYTES_PER_PIECE = 256 << 10;

// A block's name starts and text: each name 1 to MAX_NAME bytes ended by
// its zero byte, and no other zero byte in the text.
bool names_sound(const unsigned char* bytes, const CompactBlock& block) {
  const unsigned char* starts = bytes + block.starts_at;
  const unsigned char* text = bytes + block.text_at;
  uint32_t at = 0;
  if (block.names == 0 || get32(starts) != 0) return false;
  for (uint32_t n = 0; n < block.names; ++n) {
    uint32_t next = static_cast<uint32_t>(get32(starts + 4 * (n + 1)));
    if (next <= at + 1 || next - at > MAX_NAME + 1u || next > block.text_bytes) return false;
    if (text[next - 1] != 0) return false;
    at = next;
  }
  if (at != block.text_bytes) return false;
  size_t zeros = static_cast<size_t>(std::count(text, text + block.text_bytes, 0));
  return zeros == block.names;
}

// The file runs: each of at least one record, of a file index below
// `file_count`, and together every record.
bool runs_sound(const unsigned char* bytes, const CompactBody& body, int16_t file_count) {
  uint64_t total = 0;
  for (uint32_t k = 0; k < body.file_runs; ++k) {
    const unsigned char* r = bytes + body.runs_at + COMPACT_FILE_RUN * k;
    uint32_t count = static_cast<uint32_t>(get32(r));
    int16_t file = get16(r + 4);
    if (count == 0 || file < 0 || file >= file_count || get16(r + 6) != 0) return false;
    total += count;
  }
  return total == body.records;
}

// The blocks' names lie one after the other from the records' end to the
// file's.
bool blocks_in_place(const unsigned char* bytes, size_t size, const CompactBody& body) {
  size_t at = body.names_at;
  for (uint32_t b = 0; b < body.blocks; ++b) {
    CompactBlock block = compact_block(bytes, body, b);
    if (block.starts_at != at || block.end > size) return false;
    at = block.end;
  }
  return at == size;
}

// One worker's share of the check: the blocks [first, last) and the bytes
// [hash_from, hash_to) for the checksum.
struct Share {
  uint32_t first = 0, last = 0;
  const unsigned char* hash_from = nullptr;
  const unsigned char* hash_to = nullptr;
  uint64_t name_bytes = 0;
  long definitions = 0;
  bool damaged = false;
  FileHash hash;
};

void check_share(const unsigned char* bytes, const CompactBody& body, const unsigned char* field,
                 Share& s) {
  for (uint32_t b = s.first; b < s.last && !s.damaged; ++b) {
    CompactBlock block = compact_block(bytes, body, b);
    if (!names_sound(bytes, block)) {
      s.damaged = true;
      break;
    }
    const unsigned char* starts = bytes + block.starts_at;
    size_t from = size_t{b} * COMPACT_BLOCK;
    size_t to = std::min<size_t>(from + COMPACT_BLOCK, body.records);
    for (size_t i = from; i < to; ++i) {
      const unsigned char* r = bytes + body.records_at + COMPACT_RECORD * i;
      uint32_t name = static_cast<uint32_t>(get32(r));
      if (name >= block.names || (r[10] & 0x0f) > REF || (r[10] & 0x80) != 0) {
        s.damaged = true;
        break;
      }
      s.name_bytes +=
          static_cast<uint32_t>(get32(starts + 4 * (name + 1)) - get32(starts + 4 * name));
      if ((r[10] & 0x0f) == DEFN) ++s.definitions;
    }
  }
  feed_range(s.hash, s.hash_from, s.hash_to, field);
}

}  // namespace

bool lay_out_compact(const unsigned char* bytes, size_t size, size_t header, CompactBody& body) {
  if (header > size || size - header < COMPACT_HEADER) return false;
  const unsigned char* h = bytes + header;
  body.header = header;
  body.records = static_cast<uint32_t>(get32(h));
  body.blocks = static_cast<uint32_t>(get32(h + 4));
  body.file_runs = static_cast<uint32_t>(get32(h + 8));
  body.source_facts = static_cast<uint32_t>(get32(h + 12));
  body.definitions = static_cast<uint32_t>(get32(h + 16));
  body.record_name_bytes = load64(h + 24);
  if (body.records == 0 || body.records > INT32_MAX || body.file_runs == 0 || get32(h + 20) != 0 ||
      body.blocks != (uint64_t{body.records} + COMPACT_BLOCK - 1) / COMPACT_BLOCK)
    return false;
  body.runs_at = header + COMPACT_HEADER;
  // In 64 bits no count of 32 bits can wrap the sums.
  uint64_t blocks_at = body.runs_at + uint64_t{COMPACT_FILE_RUN} * body.file_runs;
  uint64_t records_at = blocks_at + uint64_t{COMPACT_BLOCK_ENTRY} * body.blocks;
  uint64_t names_at = records_at + uint64_t{COMPACT_RECORD} * body.records;
  if (names_at > size) return false;
  body.blocks_at = static_cast<size_t>(blocks_at);
  body.records_at = static_cast<size_t>(records_at);
  body.names_at = static_cast<size_t>(names_at);
  // The last block's names end the file, so a file cut short shows here.
  CompactBlock last = compact_block(bytes, body, body.blocks - 1);
  return last.starts_at >= names_at && last.starts_at <= size &&
         size - last.starts_at == last.end - last.starts_at;
}

bool check_compact(const MappedFile& m, WhichTree tree, const Record& first, size_t first_end,
                   StoredFacts& facts) {
  // The compact form is the Physical Tree's, written by a run with /MANY.
  if (tree != WhichTree::PHYSICAL || !facts.many) return false;
  const unsigned char* bytes = m.bytes;
  size_t header = compact_header_at(first_end);
  CompactBody body;
  if (!lay_out_compact(bytes, m.size, header, body)) return false;
  for (size_t at = first_end; at < header; ++at)
    if (bytes[at] != 0) return false;
  bool with_facts = (first.body[SPARE_FILE_FLAGS] & FILE_SOURCE_FACTS) != 0;
  if (!with_facts && body.source_facts != 0) return false;
  facts.has_source_facts = with_facts;
  facts.source_facts = body.source_facts;
  if (!runs_sound(bytes, body, facts.names.count) || !blocks_in_place(bytes, m.size, body))
    return false;
  // The record before the body is the tree's first entry.
  CompactBlock first_block = compact_block(bytes, body, 0);
  if (!names_sound(bytes, first_block)) return false;
  CompactRecord head = decode_compact(bytes + body.records_at);
  if (head.name >= first_block.names) return false;
  size_t name_at = static_cast<size_t>(get32(bytes + first_block.starts_at + 4 * head.name));
  if (std::strcmp(reinterpret_cast<const char*>(bytes + first_block.text_at + name_at),
                  first.name) != 0 ||
      head.level != first.fields[0] || head.kind != first.fields[1] || head.line != first.line ||
      head.tally != first.fields[3] || get16(bytes + body.runs_at + 4) != first.fields[4] ||
      head.marks != first.body[SPARE_MARKS])
    return false;
  int count = piece_count(m.size, BYTES_PER_PIECE);
  Share shares[MAX_PIECES];
  for (int k = 0; k < count; ++k) {
    Share& s = shares[k];
    s.first = static_cast<uint32_t>(uint64_t{body.blocks} * k / count);
    s.last = static_cast<uint32_t>(uint64_t{body.blocks} * (k + 1) / count);
    // Whole words from the file's start, so the shares' sums add up.
    s.hash_from = bytes + ((m.size * k / count) & ~size_t{7});
  }
  for (int k = 0; k < count; ++k)
    shares[k].hash_to = k + 1 < count ? shares[k + 1].hash_from : bytes + m.size;
  const unsigned char* field = first.body + SPARE_CHECKSUM;
  auto work = [&](int k, int) { check_share(bytes, body, field, shares[k]); };
  run_pieces(count, work);
  FileHash total;
  hash_start(total, tree);
  uint64_t name_bytes = 0;
  long definitions = 0;
  try {
    facts.runs.clear();
    for (int k = 0; k < count; ++k) {
      const Share& s = shares[k];
      if (s.damaged) return false;
      add_share(total, s.hash);
      name_bytes += s.name_bytes;
      definitions += s.definitions;
      // A run of the reader is the records of whole blocks.
      size_t from = size_t{s.first} * COMPACT_BLOCK;
      size_t to = std::min<size_t>(size_t{s.last} * COMPACT_BLOCK, body.records);
      if (to > from)
        facts.runs.push_back(
            {from, static_cast<long>(to - from), static_cast<size_t>(s.name_bytes), s.definitions});
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  if (name_bytes != body.record_name_bytes || definitions != static_cast<long>(body.definitions) ||
      static_cast<uint32_t>(get32(field)) != hash_finish(total))
    return false;
  facts.records = static_cast<long>(body.records);
  facts.compact_header = header;
  return true;
}

}  // namespace analyser::data_files
