// Reading the data files back into trees. The readers build from the
// mapping the checker checked, into one block of entries per tree, each
// worker filling its own stretch of records in file order; the Physical
// Tree's reader copies every name and may hash the definitions on the way,
// the Logical Tree's shares the names of definitions and gives each other
// name one copy.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "data_files/checker.h"
#include "data_files/compact_reader.h"
#include "data_files/name_cache.h"
#include "fatal.h"
#include "source/regular_files.h"
#include "threads/worker_threads.h"

namespace analyser {

namespace {

using namespace data_files;

// The stored names replace the SourceSet's; the switches stay.
void take_names(SourceSet& set, const SourceSet& names) {
  set.count = names.count;
  set.names = names.names;
}

// A record's name read as whole words: the record's fields follow its
// name, so the seven bytes past its end may be read, though they count
// for nothing. Reading so spares the byte-by-byte copies a short name
// would cost, which also keep the word from being read at once.
uint64_t name_word(const char* name, size_t at, size_t length) {
  uint64_t w = load64(reinterpret_cast<const unsigned char*>(name + at));
  size_t left = length - at;
  return left >= 8 ? w : w & ((uint64_t{1} << (8 * left)) - 1);
}

// Which of 256 slots a record's name goes in, from its length and its
// first and last eight bytes.
size_t recent_slot(const char* name, size_t length) {
  uint64_t tail = length > 8 ? name_word(name, length - 8, length) : 0;
  uint64_t h = (name_word(name, 0, length) ^ (tail * 0xBF58476D1CE4E5B9ULL) ^ length) *
               0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(h >> 56);
}

// Whether the `length` bytes of `key` (with room for whole words after
// them) spell the record's name at `name`.
bool same_record_name(const char* key, const char* name, size_t length) {
  for (size_t at = 0; at < length; at += 8)
    if (name_word(key, at, length) != name_word(name, at, length)) return false;
  return true;
}

// What the workers of one build share: the block their entries go into,
// in file order, and how the run went.
struct BuildJob {
  const MappedFile* file;
  const std::vector<RecordRun>* runs;
  int16_t file_count;
  TreeEntry* entries;  // room for every record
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
    if (read_record<Scrutiny::CHECKED>(p, end, job.file_count, rec) != Next::RECORD) {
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
Status build_entries(const StoredFacts& facts, EntryPool& pool, const char* read_failed,
                     MakeFinisher& make_finisher, TreeEntry*& first) {
  BuildJob job;
  job.file = facts.file.get();
  job.runs = &facts.runs;
  job.file_count = facts.names.count;
  job.total = facts.records;
  int count = static_cast<int>(std::min<size_t>(facts.runs.size(), MAX_PIECES));
  if (facts.runs.size() > MAX_PIECES || job.total <= 0) return stop_status(read_failed);
  job.first_index[0] = 0;
  for (int k = 0; k < count; ++k)
    job.first_index[k + 1] = job.first_index[k] + facts.runs[static_cast<size_t>(k)].records;
  if (!pool_reserve(pool, static_cast<size_t>(job.total))) return memory_status();
  job.entries = pool.next_free;
  pool.next_free += job.total;
  auto work = [&job, &make_finisher](int k, int worker) {
    auto&& finisher = make_finisher(k, worker);
    build_run(job, k, finisher);
  };
  run_pieces(count, work);
  if (job.damaged) return stop_status(read_failed);
  if (job.out_of_memory) return memory_status();
  first = job.entries;
  return {};
}

// Counts a tree of `records` entries whose names take `name_bytes` into
// `counter` at once; false when the budget cannot hold it.
bool count_tree(int64_t& counter, long records, int64_t counted_name_bytes,
                int64_t resident_name_bytes) {
  int64_t counted = int64_t{records} * ENTRY_RECORD_BYTES + counted_name_bytes;
  int64_t resident = int64_t{records} * static_cast<int64_t>(sizeof(TreeEntry)) +
                     resident_name_bytes;
  if (!core_allows_block(counted, resident)) return false;
  counter += counted;
  return true;
}

// The checked facts of a file for a reader, in `facts`: `checked` when
// given (its records checked now when only its head was), else `own`, the
// file mapped and checked now. The stop with
// `open_failed` (and the reason) when it cannot be mapped, with
// `read_failed` when it is damaged.
Status facts_for_reading(const char* file_name, WhichTree tree, StoredFacts* checked,
                         StoredFacts& own, const char* open_failed, const char* read_failed,
                         StoredFacts*& facts) {
  facts = checked;
  if (checked != nullptr && checked->file != nullptr) {
    if (!checked->whole && !check_rest(tree, *checked)) return stop_status(read_failed);
    return {};
  }
  std::shared_ptr<MappedFile> m = map_file(file_name);
  if (m == nullptr) return file_stop_status(open_failed, file_name, open_reason());
  if (!check_mapped(m, tree, own)) return stop_status(read_failed);
  facts = &own;
  return {};
}

// Links the block of `count` entries at `first` after `tail` (if any).
void join_after(TreeEntry* tail, TreeEntry* first) {
  if (tail == nullptr) return;
  tail->next = first;
  first->prev = tail;
}

// Hashes the definitions the workers of `runs` runs noted, in tree order,
// when `definitions` is given.
Status hash_noted(DefinitionHash* definitions, const std::vector<TreeEntry*>* noted, size_t runs) {
  if (definitions == nullptr) return {};
  size_t count = 0;
  for (size_t k = 0; k < runs; ++k) count += noted[k].size();
  if (!start_definition_hash(*definitions, count)) return stop_status(INDEX_FAILED_MESSAGE);
  for (size_t k = 0; k < runs; ++k)
    for (TreeEntry* e : noted[k]) add_definition(*definitions, e);
  return {};
}

}  // namespace

Status read_physical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                               StoredFacts* checked, DefinitionHash* definitions) {
  const char* read_failed = "\nRead failed on physical data file\n";
  StoredFacts own;
  StoredFacts* checked_facts = nullptr;
  Status status = facts_for_reading(file_name, WhichTree::PHYSICAL, checked, own,
                                    "\nOpen of physical data file failed\n", read_failed,
                                    checked_facts);
  if (!status.ok()) return status;
  StoredFacts& facts = *checked_facts;
  take_names(set, facts.names);
  // The definitions, for the hash of them: each worker notes those of its
  // run, in tree order, into room made beforehand (the check counted them).
  std::vector<TreeEntry*> noted[MAX_PIECES];
  if (definitions != nullptr) {
    try {
      for (size_t k = 0; k < facts.runs.size() && k < MAX_PIECES; ++k)
        noted[k].reserve(static_cast<size_t>(facts.runs[k].definitions));
    } catch (const std::bad_alloc&) {
      return stop_status(INDEX_FAILED_MESSAGE);
    }
  }
  if (facts.compact_header != 0) {
    status =
        build_compact_tree(facts, lists, definitions != nullptr ? noted : nullptr, read_failed);
    if (!status.ok()) return status;
    facts.file.reset();
    return hash_noted(definitions, noted, facts.runs.size());
  }
  // Every entry has its own copy of its name, all in one block.
  size_t name_bytes = 0;
  for (const RecordRun& run : facts.runs) name_bytes += run.name_bytes;
  if (!count_tree(core().physical_tree_bytes, facts.records, static_cast<int64_t>(name_bytes),
                  static_cast<int64_t>(name_bytes)))
    return memory_status();
  char* names = pool_take_name_space(lists.names, name_bytes);
  if (names == nullptr) return memory_status();
  std::vector<size_t> name_start;
  try {
    name_start.resize(facts.runs.size());
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  for (size_t k = 1; k < facts.runs.size(); ++k)
    name_start[k] = name_start[k - 1] + facts.runs[k - 1].name_bytes;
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
  TreeEntry* first = nullptr;
  status = build_entries(facts, lists.physical_pool, read_failed, make_finisher, first);
  if (!status.ok()) return status;
  join_after(lists.physical_tail, first);
  if (lists.physical_head == nullptr) lists.physical_head = first;
  lists.physical_tail = first + facts.records - 1;
  facts.file.reset();
  return hash_noted(definitions, noted, facts.runs.size());
}

Status read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                              const IndexTable& table, StoredFacts* checked) {
  DefinitionHash definitions;
  if (!hash_index_table(table, definitions)) return memory_status();
  return read_logical_data_file(file_name, lists, set, definitions, checked);
}

Status read_logical_data_file(const char* file_name, TreeLists& lists, SourceSet& set,
                              const DefinitionHash& definitions, StoredFacts* checked) {
  const char* read_failed = "\nRead failed on logical data file\n";
  StoredFacts own;
  StoredFacts* checked_facts = nullptr;
  Status status = facts_for_reading(file_name, WhichTree::LOGICAL, checked, own,
                                    "\nOpen of logical data file failed\n", read_failed,
                                    checked_facts);
  if (!status.ok()) return status;
  StoredFacts& facts = *checked_facts;
  take_names(set, facts.names);
  lists.logical_head = lists.logical_tail = nullptr;
  if (!count_tree(core().logical_tree_bytes, facts.records, 0, 0)) return memory_status();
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
    char key[MAX_NAME + 1];  // room for whole words (same_record_name)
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
      RecentName& recent = lately[recent_slot(rec.name, length)];
      if (recent.length == rec.length && same_record_name(recent.key, rec.name, length)) {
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
    return memory_status();
  }
  for (int w = 0; w < workers; ++w) {
    finishers[w].lately = recent.data() + static_cast<size_t>(w) * RECENT_NAMES;
    finishers[w].definitions = &definitions;
    finishers[w].shared_name = &resolve_shared;
    if (!grow(finishers[w].own_cache)) return memory_status();
  }
  auto make_finisher = [&finishers](int, int worker) -> Finisher& { return finishers[worker]; };
  TreeEntry* first = nullptr;
  status = build_entries(facts, lists.logical_pool, read_failed, make_finisher, first);
  if (!status.ok()) return status;
  lists.logical_head = first;
  lists.logical_tail = first + facts.records - 1;
  facts.file.reset();
  return {};
}

}  // namespace analyser
