// The pieces end just after a newline: there the rules that look ahead
// (the rest of a line, a character constant, a directive's head) have all
// stopped at that newline, so a piece counted as a text of its own makes
// the same matches as a count of the whole file would, with one exception:
// a string not closed within the piece, which the whole file might close
// later. The rules note every look past a text's end; a piece that looked
// is counted again together with the piece after it.
//
// The threads take the pieces in turn; once none is left to take, this
// thread counts again, itself, each piece that is still being counted, and
// whichever count ends first is taken. So a thread that the machine's other
// work holds up (a busy machine may leave it waiting for milliseconds) does
// not hold up the file: the threads are waited for only before the next
// file is cut, and they read through a descriptor of their own.
//
// Measured against one thread on 1 to 50 MB of C (15 processors, a load
// average of about 8 from other work), the pieces pay from a few megabytes
// on: a 10 MB file is counted in about half the time, a 50 MB one in a
// third; below, starting the threads and waiting for them costs about what
// they save.
#include "file_pieces.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace srclines {

namespace {

// The most pieces a file is cut into, and the most threads that count
// them, this one included: the pieces are many more than the threads, each
// thread taking the next piece not yet taken, so that the threads that run
// take the shares of those that wait.
constexpr size_t MAX_PIECES = 64;
constexpr size_t MAX_THREADS = 8;
// From how many bytes a file is cut, and the fewest bytes of a piece: below
// these, starting a thread costs more than the counting it takes over.
constexpr int64_t PIECES_FROM = int64_t{3} << 20;
constexpr int64_t PIECE_BYTES = int64_t{1} << 18;
// How far past a cut's place its newline is looked for: first a page, then
// this far.
constexpr size_t CUT_LOOK = 4096;
constexpr size_t CUT_REACH = 65536;

size_t pieces_rule = 0;  // 0: where it pays; else that many (1: never cut)

// One count of a stretch of the file.
struct Count {
  ScannerState end;  // the state it ended in
  Counters n;
  ScanOutcome outcome;
  bool looked_past_end = false;
  bool ended_by_26 = false;
};

// A piece as it was cut; counted from normal text (the first from the
// state carried in) by a thread, or by this one where that thread was slow.
struct Piece {
  int64_t from = 0, to = -1;  // bytes of the file; -1: to its end
  ScannerState start;
  Count by_thread, by_this;
  std::atomic<int> done{0};  // 0: not yet; 1: by_thread holds it; 2: by_this
};

// The file being counted: set before the threads start, then only read by
// them, until they are waited for.
struct Plan {
  int fd = -1;  // the threads' own descriptor of the file
  Piece piece[MAX_PIECES];
  size_t count = 0;
  std::atomic<size_t> next{0};
};
Plan plan;

// The threads other than this one, each with its input (which holds its
// buffer), started for the last file cut and not yet waited for.
struct Helper {
  TextInput input;
  pthread_t thread{};
};
Helper helpers[MAX_THREADS - 1];
size_t helpers_running = 0;

// Counts the bytes `from` to `to` (-1: the end) of `fd` as a text, from
// state `start`, with `in`. Never fails.
void count_stretch(int fd, int64_t from, int64_t to, ScannerState start, Count& c, TextInput& in) {
  c.end = start;
  c.n = Counters{};
  start_piece(in, fd, from, to);
  c.outcome = count_input(in, c.end, c.n);
  c.looked_past_end = in.looked_past_end;
  c.ended_by_26 = in.ended_by_26;
}

// Counts piece k of the plan into `into` (a count of its own for each
// thread that counts it) and marks it done with `mark` unless another
// count of it ended first.
void count_piece(size_t k, Count Piece::*into, int mark, TextInput& in) {
  Piece& p = plan.piece[k];
  count_stretch(plan.fd, p.from, p.to, p.start, p.*into, in);
  int none = 0;
  p.done.compare_exchange_strong(none, mark, std::memory_order_acq_rel);
}

void* helper_thread(void* arg) {
  TextInput& in = static_cast<Helper*>(arg)->input;
  for (;;) {
    size_t k = plan.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= plan.count) return nullptr;
    count_piece(k, &Piece::by_thread, 1, in);
  }
}

// Waits for the threads started for the last file and closes their
// descriptor.
void wait_for_helpers() {
  for (size_t j = 0; j < helpers_running; ++j) pthread_join(helpers[j].thread, nullptr);
  helpers_running = 0;
  if (plan.fd >= 0) close(plan.fd);
  plan.fd = -1;
}

// Where a piece ends: just after a newline at or after `at` and before
// `end`, within `reach` bytes (at most CUT_REACH); -1 when there is none. A newline soon
// after the end of a comment is taken where there is one, as a line there
// is seldom inside another comment; a cut on any newline falls inside a
// comment about as often as the file's lines are comment lines, and the
// piece after it is then counted again.
int64_t cut_after(int fd, int64_t at, int64_t end, size_t reach) {
  static unsigned char window[CUT_REACH];
  size_t want = end - at < static_cast<int64_t>(reach) ? static_cast<size_t>(end - at) : reach;
  ssize_t got = pread(fd, window, want, at);
  if (got <= 0) return -1;
  const unsigned char* const stop = window + got;
  const unsigned char* from = window;
  for (const unsigned char* p = window; p + 1 < stop; ++p) {
    p = static_cast<const unsigned char*>(std::memchr(p, '*', static_cast<size_t>(stop - 1 - p)));
    if (p == nullptr) break;
    if (p[1] == '/') {
      from = p + 2;
      break;
    }
  }
  const void* nl = std::memchr(from, '\n', static_cast<size_t>(stop - from));
  if (nl == nullptr && from != window) nl = std::memchr(window, '\n', static_cast<size_t>(got));
  if (nl == nullptr) return -1;
  return at + (static_cast<const unsigned char*>(nl) - window) + 1;
}

// How many pieces a file of `size` bytes is cut into (1: none).
size_t pieces_for(int64_t size) {
  if (pieces_rule != 0) return pieces_rule < MAX_PIECES ? pieces_rule : MAX_PIECES;
  if (size < PIECES_FROM) return 1;
  int64_t n = size / PIECE_BYTES;
  return n < static_cast<int64_t>(MAX_PIECES) ? static_cast<size_t>(n) : MAX_PIECES;
}

// How many threads count `pieces` pieces, this one included.
size_t threads_for(size_t pieces) {
  size_t n = pieces_rule != 0 ? 3 : 1;  // tests: a few, wherever they run
  cpu_set_t cpus;
  if (pieces_rule == 0 && sched_getaffinity(0, sizeof cpus, &cpus) == 0)
    n = static_cast<size_t>(CPU_COUNT(&cpus));
  if (n > pieces) n = pieces;
  return n < MAX_THREADS ? n : MAX_THREADS;
}

bool same_state(const ScannerState& a, const ScannerState& b) {
  return a.state == b.state && a.skip_depth == b.skip_depth;
}

void add(Counters& to, const Counters& n) {
  to.normal_lines += n.normal_lines;
  to.directive_count += n.directive_count;
  to.comment_count += n.comment_count;
  to.comment_lines += n.comment_lines;
  to.skipped_lines += n.skipped_lines;
  to.head_line_comments += n.head_line_comments;
}

}  // namespace

void use_pieces(size_t pieces) { pieces_rule = pieces; }

bool count_in_pieces(int fd, ScannerState& state, Counters& counters, ScanOutcome& outcome,
                     TextInput& whole) {
  struct stat st;
  if (fstat(fd, &st) != 0 || pieces_for(st.st_size) < 2) return false;
  int64_t start = lseek(fd, 0, SEEK_CUR);
  if (start < 0 || st.st_size <= start) return false;
  const int64_t size = st.st_size - start;
  const size_t wanted = pieces_for(size);
  if (wanted < 2) return false;

  wait_for_helpers();
  Piece* const pieces = plan.piece;
  size_t count = 1;
  pieces[0].from = start;
  for (size_t k = 1; k < wanted; ++k) {
    int64_t at = start + static_cast<int64_t>(static_cast<uint64_t>(size) * k / wanted);
    if (at < pieces[count - 1].from) at = pieces[count - 1].from;
    int64_t cut = cut_after(fd, at, st.st_size, CUT_LOOK);
    if (cut < 0) cut = cut_after(fd, at, st.st_size, CUT_REACH);
    if (cut <= pieces[count - 1].from || cut >= st.st_size) continue;
    pieces[count - 1].to = cut;
    pieces[count++].from = cut;
  }
  if (count < 2) return false;
  pieces[count - 1].to = -1;  // read to the end, as a whole count would
  // The first piece from the state carried in, the others from normal text.
  for (size_t k = 0; k < count; ++k) {
    pieces[k].start = k == 0 ? state : ScannerState{};
    pieces[k].done.store(0, std::memory_order_relaxed);
  }
  plan.count = count;
  plan.next.store(0, std::memory_order_relaxed);
  plan.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (plan.fd < 0) return false;
  const size_t threads = threads_for(count);
  for (size_t j = 0; j + 1 < threads; ++j) {
    if (pthread_create(&helpers[j].thread, nullptr, helper_thread, &helpers[j]) != 0) break;
    ++helpers_running;
  }
  for (;;) {
    size_t k = plan.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= count) break;
    count_piece(k, &Piece::by_this, 2, whole);
  }
  // The pieces still being counted, counted again here.
  for (size_t k = 0; k < count; ++k)
    if (pieces[k].done.load(std::memory_order_acquire) == 0)
      count_piece(k, &Piece::by_this, 2, whole);

  // Put together in order, counting again where a piece's start state was
  // not the one the pieces before it ended in; a piece that looked past
  // its end is counted again together with the next (and where that one
  // did too, with the rest of the file, so that no text is counted more
  // than twice).
  outcome = ScanOutcome{};
  ScannerState reached = state;
  int64_t from = -1;  // where the stretch being counted again begins
  bool merged = false;
  for (size_t k = 0; k < count; ++k) {
    const Piece& p = pieces[k];
    const Count* c = p.done.load(std::memory_order_acquire) == 1 ? &p.by_thread : &p.by_this;
    Count again;
    if (from >= 0 || !same_state(p.start, reached)) {
      if (from < 0) from = p.from;
      count_stretch(fd, from, p.to, reached, again, whole);
      c = &again;
    }
    if (c->outcome.end != ScanEnd::COMPLETE) {
      add(counters, c->n);
      outcome.end = c->outcome.end;
      outcome.error = c->outcome.error;
      state = c->end;
      return true;
    }
    if (c->looked_past_end && !c->ended_by_26 && k + 1 < count) {
      if (from < 0) from = p.from;
      if (merged) k = count - 2;  // on with the rest of the file
      merged = true;
      continue;
    }
    add(counters, c->n);
    outcome.unmatched_closes += c->outcome.unmatched_closes;
    reached = c->end;
    from = -1;
    merged = false;
    if (c->ended_by_26) break;  // the text ends within it
  }
  state = reached;
  return true;
}

}  // namespace srclines
