// The pieces of the Physical Tree for the passes after the scan, and the
// duplicate definitions removed piece by piece on the run's processors.
#include "run/tree_pieces.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core_tally.h"
#include "threads/worker_threads.h"

namespace analyser {

// Turns the scan's per-file runs into starting points, then uses these to split work on the linked
// list among threads. note_file_run must be called in joining order, because piece_starts takes
// the runs as tree order. A piece has no stored end: it stops where the next start begins, so the
// starts must stay in the list while pieces are worked on.
void note_file_run(FileRuns& runs, const TreeLists& lists, const TreeEntry* before, int32_t lines) {
  TreeEntry* first = before != nullptr ? before->next : lists.physical_head;
  if (first == nullptr) return;
  // The lines still count towards the run already open, so the piece sizes stay true to the text
  // read.
  if (before != nullptr && before->file_index == first->file_index) {
    if (!runs.runs.empty()) runs.runs.back().lines += lines;
    return;
  }
  try {
    runs.runs.push_back({first, lines});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

std::vector<TreeEntry*> piece_starts(const FileRuns& runs, const TreeLists& lists) {
  std::vector<TreeEntry*> starts;
  if (lists.physical_head == nullptr) return starts;
  int processors = usable_processors();
  size_t wanted = processors > 1 ? static_cast<size_t>(std::min(MAX_PIECES, 4 * processors)) : 1;
  int64_t total = 0;
  for (const FileRuns::Run& r : runs.runs) total += r.lines;
  // At least 1, or a total below the wanted number would give 0 and every run would pass the size
  // test.
  int64_t each = std::max<int64_t>(1, total / static_cast<int64_t>(wanted));
  try {
    starts.reserve(wanted + 1);
    starts.push_back(lists.physical_head);
    int64_t since = 0;  // lines in the piece being filled
    for (const FileRuns::Run& r : runs.runs) {
      // Cuts fall only between runs, so a long file can leave fewer pieces than wanted. With 8
      // wanted and runs of 3, 2, 30 and 5 lines, each is 5 and pieces begin at the first, third
      // and fourth runs.
      if (since >= each && starts.size() < wanted && r.first != starts.back()) {
        starts.push_back(r.first);
        since = 0;
      }
      since += r.lines;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  return starts;
}

int remove_duplicates_in_pieces(TreeLists& lists, const std::vector<TreeEntry*>& starts) {
  if (starts.size() < 2) {
    remove_duplicate_definitions(lists);
    int definitions = 0;
    for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
      definitions += e->kind == DEFN;
    return definitions;
  }
  int pieces = static_cast<int>(starts.size());
  std::vector<TreeEntry*> tails;
  std::vector<int> definitions;
  try {
    tails.assign(starts.size(), nullptr);
    definitions.assign(starts.size(), 0);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  // Workers only raise this flag; the fatal stop is made by the caller after run_pieces returns.
  std::atomic<bool> short_of_memory{false};
  auto work = [&](int piece, int) {
    size_t p = static_cast<size_t>(piece);
    TreeEntry* until = p + 1 < starts.size() ? starts[p + 1] : nullptr;
    try {
      tails[p] = remove_duplicates_between(starts[p], until);
    } catch (const std::bad_alloc&) {
      short_of_memory.store(true, std::memory_order_relaxed);
      return;
    }
    // Linked backwards within the piece; its first entry's link is the
    // last of the piece before, set once that one is done.
    TreeEntry* before = nullptr;
    int count = 0;
    // Walks after the removal, so only the definitions that remain are counted.
    for (TreeEntry* e = starts[p]; e != until; e = e->next) {
      e->prev = before;
      before = e;
      count += e->kind == DEFN;
    }
    // Each piece writes only its own slot of the vectors sized beforehand, so no lock is needed.
    definitions[p] = count;
  };
  run_pieces(pieces, work);
  // Must come before the joining, since a piece that ran short has a null tail and unset links.
  if (short_of_memory.load()) out_of_memory();
  int total = 0;
  for (size_t p = 0; p < starts.size(); ++p) {
    if (p > 0) starts[p]->prev = tails[p - 1];
    total += definitions[p];
  }
  lists.physical_tail = tails.back();
  return total;
}

}  // namespace analyser
