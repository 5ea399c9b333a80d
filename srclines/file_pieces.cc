// The pieces end just after a newline: there the rules that look ahead
// (the rest of a line, a character constant, a directive's head) have all
// stopped at that newline, so a piece counted as a text of its own makes
// the same matches as a count of the whole file would, with one exception:
// a string not closed within the piece, which the whole file might close
// later. The rules note every look past a text's end; a piece that looked
// is counted again together with the piece after it.
//
// Measured against one thread on 1 to 50 MB of C, the pieces pay from a
// few megabytes on: a 10 MB file is counted in about half the time, a
// 50 MB one in a third; below, starting the threads and waiting for them
// on a busy machine costs about what they save.
#include "file_pieces.h"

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
// thread taking the next piece not yet taken, so that a thread the
// machine's other work holds up leaves its share to the others.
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

// The inputs of the threads other than this one (each holds its buffer).
TextInput thread_inputs[MAX_THREADS - 1];

size_t pieces_rule = 0;  // 0: where it pays; else that many (1: never cut)

struct Piece {
  int64_t from = 0, to = -1;  // bytes of the file; -1: to its end
  ScannerState start;         // the state it was counted from
  ScannerState end;           // the state it ended in
  Counters n;
  ScanOutcome outcome;
  bool counted = false;
  bool looked_past_end = false;
  bool ended_by_26 = false;
  bool merged = false;  // it holds the piece before it too
};

// The pieces of the file being counted and the next one to take.
struct Pieces {
  int fd = -1;
  Piece* piece = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};
};

struct Counter {
  Pieces* pieces;
  TextInput* input;
  pthread_t thread{};
  bool started = false;
};

// Counts the piece of file `fd` from its start state with `in`. Never fails.
void count_piece(int fd, Piece& p, TextInput& in) {
  p.end = p.start;
  p.n = Counters{};
  start_piece(in, fd, p.from, p.to);
  p.outcome = count_input(in, p.end, p.n);
  p.looked_past_end = in.looked_past_end;
  p.ended_by_26 = in.ended_by_26;
  p.counted = true;
}

// Counts the pieces not yet taken, one after the other, with `in`.
void count_pieces(Pieces& all, TextInput& in) {
  for (;;) {
    size_t k = all.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= all.count) return;
    count_piece(all.fd, all.piece[k], in);
  }
}

void* counter_thread(void* arg) {
  Counter& c = *static_cast<Counter*>(arg);
  count_pieces(*c.pieces, *c.input);
  return nullptr;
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

  Piece pieces[MAX_PIECES];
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
  pieces[0].start = state;
  Pieces all;
  all.fd = fd;
  all.piece = pieces;
  all.count = count;
  Counter helpers[MAX_THREADS - 1];
  const size_t threads = threads_for(count);
  for (size_t j = 0; j + 1 < threads; ++j) {
    helpers[j] = {&all, &thread_inputs[j]};
    helpers[j].started = pthread_create(&helpers[j].thread, nullptr, counter_thread, &helpers[j]) ==
                         0;
  }
  count_pieces(all, whole);
  for (size_t j = 0; j + 1 < threads; ++j)
    if (helpers[j].started) pthread_join(helpers[j].thread, nullptr);

  // Put together in order, counting again where a piece's start state was
  // not the one the pieces before it ended in.
  outcome = ScanOutcome{};
  ScannerState reached = state;
  for (size_t k = 0; k < count; ++k) {
    Piece& p = pieces[k];
    if (!p.counted || !same_state(p.start, reached)) {
      p.start = reached;
      count_piece(fd, p, whole);
    }
    if (p.outcome.end != ScanEnd::COMPLETE) {
      add(counters, p.n);
      outcome.end = p.outcome.end;
      outcome.error = p.outcome.error;
      state = p.end;
      return true;
    }
    if (p.looked_past_end && !p.ended_by_26 && k + 1 < count) {
      // A match might have run on into the next piece: the two are one,
      // and where that was so already, the rest of the file is, so that no
      // text is counted more than twice.
      Piece& next = pieces[k + 1];
      next.from = p.from;
      next.counted = false;
      if (p.merged) {
        next.to = -1;
        count = k + 2;
      }
      next.merged = true;
      continue;
    }
    add(counters, p.n);
    outcome.unmatched_closes += p.outcome.unmatched_closes;
    reached = p.end;
    if (p.ended_by_26) break;  // the text ends within it
  }
  state = reached;
  return true;
}

}  // namespace srclines
