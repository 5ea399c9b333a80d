// The checker maps a file once and parses and hashes it in one pass, split
// among workers for a large file (the checksum's two sums are linear, so
// the workers' shares add up to the sums of the whole); it notes where
// each worker's records began and how many there were, so that the
// readers then build from the same mapping, each worker its own stretch.
#include "data_files/checker.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "data_files/data_files.h"
#include "data_files/checksum.h"
#include "data_files/compact.h"
#include "core_tally.h"
#include "fatal.h"
#include "threads/worker_threads.h"

namespace analyser {

namespace data_files {

namespace {

// A byte range of a large file is worth a piece of its own past this.
constexpr size_t BYTES_PER_PIECE = 256 << 10;

// The first place in [from, limit) where a whole record of this writer
// (tagged) begins, or `limit`. A worker that starts inside a record finds
// its way to the next one so; whether it found a true beginning is known
// once the worker before it has parsed up to it.
const unsigned char* find_record_start(const unsigned char* from, const unsigned char* limit,
                                       const unsigned char* end, int16_t file_count) {
  for (const unsigned char* q = from; q < limit; ++q) {
    const unsigned char* p = q;
    Record rec;
    if (read_record(p, end, file_count, rec) == Next::RECORD && rec.tagged && !rec.compact)
      return q;
  }
  return limit;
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
  bool hashed;                 // the file carries the tag
  const unsigned char* field;  // the stored checksum
  CheckShare* shares;
  // One worker lets go of the pages it has passed as it goes. Several
  // leave them to one letting go of the whole file once they are done
  // (check_mapped): each letting go interrupts every other worker to
  // forget the pages, and a checked file is smaller than the tree that
  // will be built from it, so holding it meanwhile raises no peak.
  bool drop_as_passed;
};

void check_share(const CheckJob& job, CheckShare& s, bool first) {
  const unsigned char* end = job.file->bytes + job.file->size;
  s.start = first ? s.from : find_record_start(s.from, s.to, end, job.file_count);
  size_t dropped = first_drop(static_cast<size_t>(s.from - job.file->bytes));
  // Hashed in steps of some kilobytes just parsed, while they are in cache.
  constexpr ptrdiff_t STEP = 64 << 10;
  const unsigned char* hashed = s.hash_from;
  const unsigned char* passed = s.start;  // pages before it may go
  const unsigned char* p = s.start;
  Record rec;
  while (p < s.to) {
    Next next = read_record(p, end, job.file_count, rec);
    if (next == Next::END) break;
    // The compact tag belongs to a compact file's first record alone.
    if (next == Next::DAMAGED || rec.compact) {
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
      if (job.drop_as_passed) drop_read_pages(*job.file, hashed, dropped);
    } else if (!job.hashed && job.drop_as_passed && p - passed >= STEP) {
      // A file without the tag has no checksum to feed, but its pages go
      // as they are passed all the same.
      passed = p;
      drop_read_pages(*job.file, passed, dropped);
    }
  }
  s.stop = p;
  if (job.hashed && hashed < s.hash_to) feed_range(s.hash, hashed, s.hash_to, job.field);
  if (job.drop_as_passed) drop_read_pages(*job.file, std::min(p, s.to), dropped, 1);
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
  CheckJob job{&m, file_count, hashed, field, shares, count == 1};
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

}  // namespace

bool check_head(const std::shared_ptr<MappedFile>& m, StoredFacts& facts) {
  size_t first = 0;
  facts = StoredFacts{};
  if (!read_stored_names(m->bytes, m->size, facts.names, first)) return false;
  const unsigned char* p = m->bytes + first;
  const unsigned char* end = m->bytes + m->size;
  Record rec;
  if (read_record(p, end, facts.names.count, rec) != Next::RECORD) return false;
  facts.tagged = rec.tagged;
  unsigned char flags = rec.tagged ? rec.body[SPARE_FILE_FLAGS] : 0;
  facts.brief = (flags & FILE_BRIEF) != 0;
  facts.refs = (flags & FILE_REFS) != 0;
  facts.no_recursion_check = (flags & FILE_NO_RECURSION_CHECK) != 0;
  facts.many = (flags & FILE_MANY) != 0;
  facts.rooted = (flags & FILE_ROOT) != 0;
  facts.rooted_in_file = (flags & FILE_ROOT_FILE) != 0;
  facts.headers = (flags & FILE_HEADERS) != 0;
  facts.first_name.assign(rec.name, static_cast<size_t>(rec.length));
  if (rec.compact) {
    // The compact body's header holds the sources' digest; the body itself
    // is check_compact's, in check_rest.
    size_t header = compact_header_at(static_cast<size_t>(p - m->bytes));
    CompactBody body;
    if (!facts.many || !lay_out_compact(m->bytes, m->size, header, body)) return false;
    facts.has_source_facts = (flags & FILE_SOURCE_FACTS) != 0;
    facts.source_facts = body.source_facts;
    facts.compact_header = header;
  } else if ((flags & FILE_SOURCE_FACTS) != 0) {
    Record second;
    const unsigned char* q = p;
    if (read_record(q, end, facts.names.count, second) != Next::RECORD || !second.tagged)
      return false;
    facts.has_source_facts = true;
    facts.source_facts = static_cast<uint32_t>(get32(second.body + SPARE_SOURCE_FACTS));
  }
  facts.first_record = first;
  facts.file = m;
  return true;
}

bool check_rest(WhichTree tree, StoredFacts& facts) {
  const MappedFile& m = *facts.file;
  const unsigned char* start = m.bytes + facts.first_record;
  // The first record's checksum field (check_head read it whole already).
  const unsigned char* p = start;
  Record rec;
  read_record(p, m.bytes + m.size, facts.names.count, rec);
  bool sound = false;
  if (facts.compact_header != 0) {
    sound = check_compact(m, tree, rec, static_cast<size_t>(p - m.bytes), facts);
  } else {
    const unsigned char* field = facts.tagged ? rec.body + SPARE_CHECKSUM : nullptr;
    // Workers find record beginnings by this writer's tag, so a file
    // without it is checked by one.
    int count = facts.tagged ? piece_count(m.size, BYTES_PER_PIECE) : 1;
    bool joined = false;
    sound = check_records(m, tree, start, field, facts.tagged, facts.names.count, count, facts.runs,
                          joined);
    if (!joined)
      sound = check_records(m, tree, start, field, facts.tagged, facts.names.count, 1, facts.runs,
                            joined);
    facts.records = 0;
    for (const RecordRun& run : facts.runs) facts.records += run.records;
  }
  if (!sound) {
    facts.file.reset();
    return false;
  }
  facts.whole = true;
  // Nothing of the file stays resident until the reader builds from it.
  drop_all_pages(m);
  return true;
}

// Checks a mapped file as data_file_is_sound does.
bool check_mapped(const std::shared_ptr<MappedFile>& m, WhichTree tree, StoredFacts& facts) {
  return check_head(m, facts) && check_rest(tree, facts);
}

}  // namespace data_files

bool data_file_is_sound(const char* file_name, WhichTree tree, StoredFacts& facts) {
  facts = StoredFacts{};
  std::shared_ptr<MappedFile> m = data_files::map_file(file_name);
  return m != nullptr && data_files::check_mapped(m, tree, facts);
}

bool data_file_head_is_sound(const char* file_name, StoredFacts& facts) {
  facts = StoredFacts{};
  std::shared_ptr<MappedFile> m = data_files::map_file(file_name);
  return m != nullptr && data_files::check_head(m, facts);
}

}  // namespace analyser
