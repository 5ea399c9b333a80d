// The CoreTally record, its total, the memory budget that stops a runaway
// run, and the executable's own footprint read from the process' resident
// memory.
#include "core_tally.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"

namespace analyser {

namespace {

// What workers scanning side by side have taken, and the taken total at
// which one of them looks at the resident size next.
struct SharedCount {
  std::atomic<bool> on{false};
  std::atomic<int64_t> bytes{0};
  std::atomic<int64_t> next_look{0};
};

SharedCount& shared_count() {
  static SharedCount count;
  return count;
}

int64_t counter_bytes(const CoreTally& t) {
  return t.logical_file_bytes + t.physical_file_bytes + t.physical_tree_bytes +
         t.logical_tree_bytes + t.executable_bytes;
}

// Every counter the tally adds up into its total, and what workers took.
int64_t counted_bytes(const CoreTally& t) {
  return counter_bytes(t) + shared_count().bytes.load(std::memory_order_relaxed);
}

bool& reading_data_files() {
  static bool reading = false;
  return reading;
}

// Resident set size of this process in bytes (0 when it cannot be read).
int64_t resident_bytes() {
  // Read with plain calls: this is asked often, and by workers as well.
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  char* end = nullptr;
  std::strtol(text, &end, 10);  // the total size comes first
  long resident = std::strtol(end, &end, 10);
  return int64_t{resident} * sysconf(_SC_PAGESIZE);
}

}  // namespace

void set_reading_data_files(bool reading) { reading_data_files() = reading; }

void out_of_memory() {
  if (!reading_data_files()) report_and_exit(MEMORY_MESSAGE);
  keep_on_fatal();
  char message[256];
  std::snprintf(message, sizeof message, "%s%s", MEMORY_MESSAGE, RELOAD_MEMORY_HINT);
  report_and_exit(message);
}

Status memory_status() {
  Status status;
  status.kind = Status::MEMORY;
  return status;
}

void end_with(const Status& status) {
  if (status.kind == Status::MEMORY) out_of_memory();
  if (status.kind == Status::WRITTEN) fatal_exit(1);
  report_and_exit(status.lines.c_str());
}

CoreTally& core() {
  static CoreTally tally;
  return tally;
}

void total_core() {
  CoreTally& t = core();
  t.total_bytes = counted_bytes(t);
}

bool core_allows(int64_t bytes) {
  CoreTally& t = core();
  int64_t sum = counted_bytes(t);
  if (sum + bytes > t.budget_bytes) return false;
  if (sum >= t.next_resident_look) {
    t.next_resident_look = sum + RESIDENT_LOOK_BYTES;
    if (resident_bytes() + RESIDENT_HEADROOM_BYTES > t.budget_bytes) return false;
  }
  return true;
}

bool core_allows_run(int64_t bytes, int64_t count) {
  if (count <= 0) return true;
  const CoreTally& t = core();
  int64_t sum = counted_bytes(t);
  return sum + bytes * count <= t.budget_bytes && sum + bytes * (count - 1) < t.next_resident_look;
}

bool core_allows_block(int64_t bytes, int64_t resident_growth) {
  CoreTally& t = core();
  int64_t sum = counted_bytes(t);
  if (sum + bytes > t.budget_bytes) return false;
  if (resident_bytes() + resident_growth + RESIDENT_HEADROOM_BYTES > t.budget_bytes) return false;
  // Workers scanning side by side ask too: the next look is theirs then.
  if (!shared_count().on.load(std::memory_order_relaxed))
    t.next_resident_look = sum + bytes + RESIDENT_LOOK_BYTES;
  return true;
}

void core_begin_shared() {
  SharedCount& s = shared_count();
  s.bytes.store(0);
  s.next_look.store(0);
  s.on.store(true);
}

void core_end_shared() {
  SharedCount& s = shared_count();
  s.on.store(false);
  s.bytes.store(0);
}

bool core_take_shared(int64_t bytes) {
  const CoreTally& t = core();  // its counters stay put while workers count
  SharedCount& s = shared_count();
  int64_t taken = s.bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  if (counter_bytes(t) + taken > t.budget_bytes) {
    s.bytes.fetch_sub(bytes, std::memory_order_relaxed);
    return false;
  }
  int64_t next = s.next_look.load(std::memory_order_relaxed);
  if (taken >= next &&
      s.next_look.compare_exchange_strong(next, taken + RESIDENT_LOOK_BYTES,
                                          std::memory_order_relaxed) &&
      resident_bytes() + RESIDENT_HEADROOM_BYTES > t.budget_bytes) {
    s.bytes.fetch_sub(bytes, std::memory_order_relaxed);
    return false;
  }
  return true;
}

int64_t startup_resident_bytes() {
  static const int64_t bytes = resident_bytes();
  return bytes;
}

void report_executable_core(std::FILE* report) {
  CoreTally& t = core();
  int64_t bytes = startup_resident_bytes();
  t.executable_bytes = bytes;
  std::fprintf(report, "  VELMOR executable core used: %ldK\n", static_cast<long>(bytes / 1024));
  t.logical_file_bytes = 0;
  t.physical_file_bytes = 0;
  t.physical_tree_bytes = 0;
  t.logical_tree_bytes = 0;
  t.total_bytes = t.executable_bytes;
}

}  // namespace analyser
