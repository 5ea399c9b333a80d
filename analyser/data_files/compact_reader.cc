// Building the Physical Tree from a checked compact file: each block's
// names copied once, every entry pointing at its name in the copy, and the
// records built by several workers at once, each its own blocks, into one
// block of entries in file order.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core_tally.h"
#include "data_files/compact.h"
#include "data_files/compact_reader.h"
#include "fatal.h"
#include "threads/worker_threads.h"

namespace analyser::data_files {

Status build_compact_tree(const StoredFacts& facts, TreeLists& lists,
                          std::vector<TreeEntry*>* noted, const char* read_failed) {
  const MappedFile& m = *facts.file;
  CompactBody body;
  if (!lay_out_compact(m.bytes, m.size, facts.compact_header, body) ||
      facts.runs.size() > MAX_PIECES || facts.records <= 0)
    return stop_status(read_failed);
  // Where each block's text goes in the one copy of them all.
  std::vector<size_t> text_from;
  try {
    text_from.resize(size_t{body.blocks} + 1);
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  for (uint32_t b = 0; b < body.blocks; ++b)
    text_from[b + 1] = text_from[b] + compact_block(m.bytes, body, b).text_bytes;
  size_t text_bytes = text_from[body.blocks];
  // Counted as the record-per-name layout counts them, each entry with its
  // name; what stays resident is one copy of each block's names.
  int64_t counted = int64_t{facts.records} * ENTRY_RECORD_BYTES +
                    static_cast<int64_t>(body.record_name_bytes);
  int64_t resident = int64_t{facts.records} * static_cast<int64_t>(sizeof(TreeEntry)) +
                     static_cast<int64_t>(text_bytes);
  if (!core_allows_block(counted, resident)) return memory_status();
  core().physical_tree_bytes += counted;
  char* names = pool_take_name_space(lists.names, text_bytes);
  if (names == nullptr) return memory_status();
  // Where each file run ends, in records, for the workers to find theirs.
  std::vector<uint32_t> run_ends;
  try {
    run_ends.resize(body.file_runs);
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  uint32_t total = 0;
  for (uint32_t k = 0; k < body.file_runs; ++k)
    run_ends[k] = total +=
        static_cast<uint32_t>(get32(m.bytes + body.runs_at + COMPACT_FILE_RUN * k));
  if (!pool_reserve(lists.physical_pool, static_cast<size_t>(facts.records)))
    return memory_status();
  TreeEntry* entries = lists.physical_pool.next_free;
  lists.physical_pool.next_free += facts.records;
  long last = facts.records - 1;
  // Each run is the records of whole blocks (as the check made them).
  auto work = [&](int k, int) {
    const RecordRun& run = facts.runs[static_cast<size_t>(k)];
    size_t first = run.start;
    size_t r = static_cast<size_t>(std::upper_bound(run_ends.begin(), run_ends.end(), first) -
                                   run_ends.begin());
    int16_t file = get16(m.bytes + body.runs_at + COMPACT_FILE_RUN * r + 4);
    for (size_t b = first / COMPACT_BLOCK; b * COMPACT_BLOCK < first + run.records; ++b) {
      CompactBlock block = compact_block(m.bytes, body, static_cast<uint32_t>(b));
      char* text = names + text_from[b];
      std::memcpy(text, m.bytes + block.text_at, block.text_bytes);
      const unsigned char* starts = m.bytes + block.starts_at;
      size_t to = std::min<size_t>((b + 1) * COMPACT_BLOCK, facts.records);
      for (size_t i = b * COMPACT_BLOCK; i < to; ++i) {
        if (i == run_ends[r]) {
          ++r;
          file = get16(m.bytes + body.runs_at + COMPACT_FILE_RUN * r + 4);
        }
        CompactRecord c = decode_compact(m.bytes + body.records_at + COMPACT_RECORD * i);
        TreeEntry* e = new (entries + i) TreeEntry{};
        e->level = c.level;
        e->kind = c.kind;
        e->line = c.line;
        e->tally = c.tally;
        e->file_index = file;
        set_marks(e, c.marks);
        e->name = text + get32(starts + 4 * c.name);
        e->next = static_cast<long>(i) < last ? e + 1 : nullptr;
        e->prev = i > 0 ? e - 1 : nullptr;
        if (noted != nullptr && e->kind == DEFN) noted[k].push_back(e);
      }
    }
  };
  run_pieces(static_cast<int>(facts.runs.size()), work);
  if (lists.physical_tail != nullptr) {
    lists.physical_tail->next = entries;
    entries->prev = lists.physical_tail;
  }
  if (lists.physical_head == nullptr) lists.physical_head = entries;
  lists.physical_tail = entries + last;
  return {};
}

}  // namespace analyser::data_files
