// The files scanned ahead by the workers, each file into its own list in
// the pools of the worker that took it, with its references in a store of
// its own and its facts in the worker's lists; then each joined in its
// turn. A stop the scan gives back (its reader's), and a memory stop thrown
// back to the worker by a fatal handler of its own thread, leave the file
// to be scanned in its turn, where the stop (or none, when the budget was
// spent by files after it) comes in the order of the command, as on one
// processor.
#include "run/file_scans.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <unordered_map>

#include "core_tally.h"
#include "fatal.h"
#include "name_map.h"
#include "scan/scanner.h"
#include "threads/worker_threads.h"

namespace analyser {

namespace {

// A stop met by a worker; its message is written if it comes again.
struct WorkerStop {};

void throw_worker_stop(int) { throw WorkerStop{}; }

}  // namespace

void scan_ahead(const SourceSet& set, int16_t named, bool refs, TreeLists& lists, AheadScans& ahead,
                const IncludeScan* includes) {
  if (!set.many || (set.headers && includes == nullptr) || named < 2) return;
  int workers = std::min<int>(usable_processors(), named);
  if (workers < 2) return;
  try {
    ahead.files.resize(static_cast<size_t>(named));
    ahead.shelves.resize(static_cast<size_t>(workers));
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  // One list of the macros that paste for every file's store: a copy in
  // each of many thousands of files would not fit the budget.
  NameMap<uint8_t> pasting;
  if (refs) {
    try {
      for (const std::string& name : set.pasting_macros) name_map_add(pasting, name, uint8_t{1});
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }
  std::atomic<int> next_file{0};
  auto work = [&](int piece, int) {
    TreeLists& mine = ahead.shelves[static_cast<size_t>(piece)];
    SharedTaking taking;
    mine.shared = &taking;
    FatalHandler before = current_fatal_handler();
    set_fatal_handler(throw_worker_stop);
    // With /HEADERS: the run's lookup, and the files each scan meets.
    IncludeScan worker_includes;
    IncludeScan* followed = nullptr;
    bool unready = false;
    // Each worker readies its own shelf's facts, side by side with the
    // others; without them it scans nothing ahead.
    try {
      mine.source_facts.assign(static_cast<size_t>(named), SourceFacts{});
    } catch (const std::bad_alloc&) {
      unready = true;
    }
    if (set.headers && !unready) {
      try {
        begin_worker_include_scan(worker_includes, *includes);
        followed = &worker_includes;
      } catch (const WorkerStop&) {
        unready = true;  // every file is then scanned in its turn
      }
    }
    for (;;) {
      int i = next_file.fetch_add(1, std::memory_order_relaxed);
      if (i >= named) break;
      AheadScan& scan = ahead.files[static_cast<size_t>(i)];
      mine.physical_head = mine.physical_tail = nullptr;
      taking.counted = 0;
      try {
        if (refs) {
          scan.references = std::make_unique<ReferenceStore>();
          // The macros that paste, as the scan on one processor knows them.
          scan.references->shared_pasting = &pasting;
        }
        int32_t line_count = 0;
        if (unready) throw WorkerStop{};
        if (followed != nullptr) {
          for (int16_t f : worker_includes.queue)
            worker_includes.wanted[static_cast<size_t>(f)] = 0;
          worker_includes.queue.clear();
          worker_includes.reading.clear();
        }
        FileScan scanned = scan_source_file(set.names[i], mine, static_cast<int16_t>(i), scan.lines,
                                            line_count, scan.references.get(), nullptr, followed,
                                            true, &scan.aliases);
        if (!scanned.status.ok()) throw WorkerStop{};
        if (refs) {
          // What only the reading of the file needed goes here, side by
          // side, rather than when the main thread joins the store.
          ReferenceStore& store = *scan.references;
          std::string().swap(store.raw_line);
          std::unordered_map<std::string, size_t>().swap(store.table_index);
          store.line_state = ReferenceLineState{};
        }
        scan.unmatched_line = scanned.unmatched_line;
        if (followed != nullptr) scan.included = worker_includes.queue;
        scan.head = mine.physical_head;
        scan.tail = mine.physical_tail;
        scan.counted = taking.counted;
        scan.shelf = piece;
      } catch (const WorkerStop&) {
        scan.stopped = true;
      } catch (const std::bad_alloc&) {
        scan.stopped = true;
      }
    }
    mine.shared = nullptr;
    mine.physical_head = mine.physical_tail = nullptr;
    set_fatal_handler(before);
  };
  core_begin_shared();
  run_pieces(workers, work);
  core_end_shared();
  for (TreeLists& shelf : ahead.shelves) adopt_pools(lists, shelf);
  for (const AheadScan& scan : ahead.files)
    if (scan.references != nullptr) add_reference_room(ahead.reference_room, *scan.references);
}

bool join_ahead_scan(AheadScans& ahead, int16_t i, TreeLists& lists, ReferenceStore* references,
                     MacroAliases* aliases, int32_t& total_lines, int32_t& line_count,
                     int32_t& unmatched_line, IncludeScan* includes) {
  if (static_cast<size_t>(i) >= ahead.files.size()) return false;
  AheadScan& scan = ahead.files[static_cast<size_t>(i)];
  if (scan.stopped) {
    scan.references.reset();
    return false;
  }
  if (references != nullptr && !ahead.room_made) {
    // Room for every file's at once, so that no store joined is moved again.
    reserve_references(*references, ahead.reference_room);
    ahead.room_made = true;
  }
  if (references != nullptr)
    append_reference_store(*references, *scan.references, lists.physical_tail);
  scan.references.reset();
  if (scan.head != nullptr) {
    if (lists.physical_tail == nullptr)
      lists.physical_head = scan.head;
    else
      lists.physical_tail->next = scan.head;
    lists.physical_tail = scan.tail;
  }
  if (aliases != nullptr) {
    try {
      // Room grows by halves at least: one file's worth at a time would
      // move every macro kept so far at each file that has one.
      std::vector<MacroAlias>& list = aliases->list;
      size_t wanted = list.size() + scan.aliases.list.size();
      if (wanted > list.capacity()) list.reserve(std::max(wanted, list.capacity() * 3 / 2));
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    for (MacroAlias& a : scan.aliases.list) aliases->list.push_back(std::move(a));
  }
  scan.aliases = MacroAliases{};
  if (includes != nullptr) join_include_queue(*includes, scan.included);
  core().physical_tree_bytes += scan.counted;
  // The facts are on the shelf of the worker that scanned the file.
  const SourceFacts& facts =
      ahead.shelves[static_cast<size_t>(scan.shelf)].source_facts[static_cast<size_t>(i)];
  if (facts.known && static_cast<size_t>(i) < lists.source_facts.size())
    lists.source_facts[static_cast<size_t>(i)] = facts;
  line_count = scan.lines;
  total_lines += scan.lines;
  unmatched_line = scan.unmatched_line;
  return true;
}

}  // namespace analyser
