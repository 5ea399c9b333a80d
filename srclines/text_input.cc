// Each block is read straight into the buffer after the bytes held. Most
// blocks need no translating at all; sixteen bytes at a time are checked
// for CR, byte 26 and bytes of 128 or more, the last turned into blanks on
// the spot. Only a block holding CR or 26 is moved together byte by byte.
// A reading thread also translates each slot it has read, while the bytes
// are still in its cache, so that the counter only counts.
#include "text_input.h"

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SRCLINES_X86 1
#endif

namespace srclines {

namespace {

// Ends the text: the bytes of a long match found no memory.
bool no_memory(TextInput& in) {
  in.out_of_memory = in.failed = in.eof = true;
  in.error = ENOMEM;
  return false;
}

// The bytes the current buffer can hold, from its start: a slot read
// ahead is never read into, and `own` or `grown` as large as they are.
size_t capacity(const TextInput& in) { return in.buffer == in.grown ? in.grown_size : BUFFER_SIZE; }

// Makes the held bytes the front of a buffer with room for `more` bytes
// after them: `own` when they fit there, else `grown`, made larger when it
// is too small. False when no memory can be had.
bool hold_with_room(TextInput& in, size_t more) {
  size_t held = in.end - in.pos;
  unsigned char* to = nullptr;
  if (held + more <= BUFFER_SIZE) {
    to = in.own;
  } else if (held + more <= in.grown_size) {
    to = in.grown;
  } else {
    size_t size = in.grown_size < BUFFER_SIZE ? 2 * BUFFER_SIZE : in.grown_size;
    while (size < held + more) size *= 2;
    auto* bigger = static_cast<unsigned char*>(std::malloc(size + BUFFER_SLACK));
    if (bigger == nullptr) return false;
    std::memcpy(bigger, in.buffer + in.pos, held);
    std::free(in.grown);
    in.grown = bigger;
    in.grown_size = size;
    in.buffer = bigger;
    in.pos = 0;
    in.end = held;
    return true;
  }
  std::memmove(to, in.buffer + in.pos, held);
  in.buffer = to;
  in.pos = 0;
  in.end = held;
  return true;
}

// Reads up to `want` bytes of the text to `to`; returns how many. Sets
// `eof` when the text has no more, `failed` (and `eof`) on a read error.
size_t read_raw(TextInput& in, unsigned char* to, size_t want) {
  if (in.fd < 0) {
    size_t got = want < in.bytes_left ? want : in.bytes_left;
    std::memcpy(to, in.bytes, got);
    in.bytes += got;
    in.bytes_left -= got;
    if (got < want) in.eof = true;
    return got;
  }
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(in.fd, to + got, want - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      if (in.regular && got < want) {
        in.eof = true;
        break;
      }
    } else if (n == 0) {
      in.eof = true;
      break;
    } else if (errno != EINTR) {
      in.error = errno;
      in.failed = in.eof = true;
      break;
    }
  }
  return got;
}

#if defined(SRCLINES_X86)
// The first bytes of the `n` at p that hold no CR and no 26, thirty-two at
// a time, with bytes of 128 or more blanked; returns how many were passed.
__attribute__((target("avx2"))) size_t blank_high_bytes_avx2(unsigned char* p, size_t n) {
  const __m256i cr = _mm256_set1_epi8('\r'), eot = _mm256_set1_epi8(26),
                blank = _mm256_set1_epi8(' ');
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    __m256i stop = _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, eot));
    if (_mm256_movemask_epi8(_mm256_or_si256(stop, v)) == 0) continue;
    if (_mm256_movemask_epi8(stop) != 0) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_blendv_epi8(v, blank, v));
  }
  return i;
}

// The same, sixty-four bytes at a time.
__attribute__((target("avx512f,avx512bw"))) size_t blank_high_bytes_avx512(unsigned char* p,
                                                                           size_t n) {
  const __m512i cr = _mm512_set1_epi8('\r'), eot = _mm512_set1_epi8(26),
                blank = _mm512_set1_epi8(' ');
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __m512i v = _mm512_loadu_si512(p + i);
    __mmask64 high = _mm512_movepi8_mask(v);
    __mmask64 stop = _mm512_cmpeq_epi8_mask(v, cr) | _mm512_cmpeq_epi8_mask(v, eot);
    if ((high | stop) == 0) continue;
    if (stop != 0) break;
    _mm512_storeu_si512(p + i, _mm512_mask_blend_epi8(high, v, blank));
  }
  return i;
}

const bool HAVE_AVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool HAVE_AVX512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();
#endif

// Blanks out bytes of 128 or more in the `n` bytes at p, up to the first CR
// or 26; returns how many bytes were passed (n when there is neither).
size_t blank_high_bytes(unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(SRCLINES_X86)
  if (HAVE_AVX512)
    i = blank_high_bytes_avx512(p, n);
  else if (HAVE_AVX2)
    i = blank_high_bytes_avx2(p, n);
#endif
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), eot = _mm_set1_epi8(26), blank = _mm_set1_epi8(' '),
                zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, eot));
    if (_mm_movemask_epi8(_mm_or_si128(stop, v)) == 0) continue;
    if (_mm_movemask_epi8(stop) != 0) break;
    __m128i high = _mm_cmplt_epi8(v, zero);
    v = _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, blank));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\r' || p[i] == 26) break;
    if (p[i] >= 128) p[i] = ' ';
  }
  return i;
}

// Translates the `n` bytes at p in place; returns the translated length.
// Sets `eof` at byte 26 and `pending_cr` when the bytes end with a CR that
// the next block may pair with an LF (the CR is then left out).
size_t translate(bool& eof, bool& pending_cr, unsigned char* p, size_t n) {
  size_t i = blank_high_bytes(p, n);
  size_t out = i;
  for (; i < n; ++i) {
    unsigned char c = p[i];
    if (c == 26) {
      eof = true;
      break;
    }
    if (c == '\r') {
      if (i + 1 == n) {
        if (!eof)
          pending_cr = true;
        else
          p[out++] = c;
        break;
      }
      if (p[i + 1] == '\n') continue;  // the LF is written next
    }
    p[out++] = c >= 128 ? ' ' : c;
  }
  return out;
}

// Reads and translates one block after the bytes held. A CR held back from
// the last block goes in front of it, unless the block starts with its LF.
void read_block(TextInput& in) {
  size_t room = capacity(in) - in.end - (in.pending_cr ? 1 : 0);
  size_t want = room < READ_BLOCK ? room : READ_BLOCK;
  unsigned char* to = in.buffer + in.end;
  if (in.pending_cr) {
    in.pending_cr = false;
    size_t got = read_raw(in, to + 1, want);
    if (got > 0 && to[1] == '\n') {
      std::memmove(to, to + 1, got);  // CR LF: the newline alone
    } else {
      to[0] = '\r';
      ++got;
    }
    in.end += translate(in.eof, in.pending_cr, to + 1, got - 1) + 1;
    return;
  }
  size_t got = read_raw(in, to, want);
  in.end += translate(in.eof, in.pending_cr, to, got);
}

// ---- Reading ahead ----

constexpr size_t SLOTS = 8;
// Threads that read at most: the kernel's copying of a file into memory
// goes no faster than one processor copies, so two copy alternate slots at
// once where the counter has two processors besides its own; one where it
// has one; none where it has only its own.
constexpr size_t READERS = 2;
// Room before a slot's bytes for those held from the slot before (fewer
// than USUAL_MATCH) and a CR held back, kept aligned.
constexpr size_t SLOT_FRONT = USUAL_MATCH + 64;
// Whole pages, as the aligned allocation asks.
constexpr size_t SLOT_BYTES = (SLOT_FRONT + READ_AHEAD_SLOT + BUFFER_SLACK + 4095) / 4096 * 4096;

struct Slot {
  unsigned char* base = nullptr;  // SLOT_FRONT bytes, then the bytes read
  size_t number = 0;              // 1 + the number of the slot it holds, 0 for none
  size_t got = 0;                 // bytes read into it, as translated
  bool lf_first = false;          // its first byte read is a LF
  bool cr_last = false;           // a CR that ended it was held back
  bool last = false;              // the text ends with it
  bool failed = false;            // a read error ended it
  int error = 0;                  // errno of the read error
};

}  // namespace

// The slots go round: slot k of the text (in place k % SLOTS) is read from
// k * READ_AHEAD_SLOT bytes on by thread k % readers, once the counter has
// given back slot k - SLOTS; the counter holds one slot at a time. Threads
// that find their next place full sleep until half the places are free, so
// that they wake once for several slots rather than for each.
struct ReadAhead {
  int fd = -1;
  off_t start = 0;  // where the text begins in the file
  pthread_t threads[READERS]{};
  size_t stride = 1;   // threads that read, taking turns
  size_t readers = 0;  // threads started
  std::mutex lock;
  std::condition_variable freed, filled_one;
  Slot slots[SLOTS];
  size_t taken = 0;       // slots the counter has taken
  size_t given_back = 0;  // slots the counter is done with
  bool stop = false;      // the counter wants no more
  bool reader_waits = false, counter_waits = false;
};

namespace {

// One reading ahead at a time, for the one input there is.
ReadAhead read_ahead;

struct Reader {
  ReadAhead* ahead;
  size_t first;  // the first slot this thread reads; then every readers-th
};
Reader readers[READERS];

// Fills this thread's slots until the text's end, a read error or a stop,
// translating each. A CR that ends a slot is held back; the counter puts
// it in front of the next slot unless that begins with its LF.
void* read_ahead_thread(void* arg) {
  const Reader& r = *static_cast<Reader*>(arg);
  ReadAhead& a = *r.ahead;
  for (size_t k = r.first;; k += a.stride) {
    {
      std::unique_lock<std::mutex> hold(a.lock);
      while (!a.stop && k - a.given_back >= SLOTS) {
        a.reader_waits = true;
        a.freed.wait(hold);
      }
      if (a.stop) return nullptr;
    }
    Slot& slot = a.slots[k % SLOTS];
    unsigned char* to = slot.base + SLOT_FRONT;
    off_t at = a.start + static_cast<off_t>(k * READ_AHEAD_SLOT);
    size_t got = 0;
    bool last = false, failed = false;
    while (got < READ_AHEAD_SLOT) {
      ssize_t n = pread(a.fd, to + got, READ_AHEAD_SLOT - got, at + static_cast<off_t>(got));
      if (n > 0) {
        got += static_cast<size_t>(n);
        if (got < READ_AHEAD_SLOT) last = true;  // a short read: the end
      } else if (n == 0) {
        last = true;
      } else if (errno != EINTR) {
        last = failed = true;
        slot.error = errno;
      }
      if (last) break;
    }
    slot.lf_first = got > 0 && to[0] == '\n';
    slot.cr_last = false;
    slot.got = translate(last, slot.cr_last, to, got);
    slot.last = last;
    slot.failed = failed;
    std::lock_guard<std::mutex> hold(a.lock);
    slot.number = k + 1;
    if (a.counter_waits) {
      a.counter_waits = false;
      a.filled_one.notify_one();
    }
    if (last) return nullptr;
  }
}

// Stops the reading threads and waits for them.
void stop_read_ahead(ReadAhead& a) {
  {
    std::lock_guard<std::mutex> hold(a.lock);
    a.stop = true;
    a.freed.notify_all();
  }
  for (size_t j = 0; j < a.readers; ++j) pthread_join(a.threads[j], nullptr);
  a.readers = 0;
}

ReadAheadRule read_ahead_rule = ReadAheadRule::WHERE_IT_PAYS;

// Starts reading `fd` of `size` bytes ahead from its offset, where the
// rule in force says so; false when it does not, or when no threads or
// memory can be had (the offset is then where it was).
bool start_read_ahead(TextInput& in, int fd, off_t size) {
  ReadAhead& a = read_ahead;
  if (read_ahead_rule == ReadAheadRule::NEVER) return false;
  if (read_ahead_rule == ReadAheadRule::ALWAYS) {
    a.stride = READERS;
  } else {
    if (size < static_cast<off_t>(READ_AHEAD_FROM)) return false;
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return false;
    size_t processors = static_cast<size_t>(CPU_COUNT(&cpus));
    if (processors < 2) return false;
    a.stride = processors - 1 < READERS ? processors - 1 : READERS;
  }
  for (Slot& slot : a.slots) {
    if (slot.base == nullptr)
      slot.base = static_cast<unsigned char*>(std::aligned_alloc(4096, SLOT_BYTES));
    if (slot.base == nullptr) return false;
    slot.number = 0;
  }
  a.fd = fd;
  a.start = lseek(fd, 0, SEEK_CUR);
  if (a.start < 0) return false;
  a.taken = a.given_back = 0;
  a.stop = a.reader_waits = a.counter_waits = false;
  for (size_t j = 0; j < a.stride; ++j) {
    readers[j] = {&a, j};
    if (pthread_create(&a.threads[j], nullptr, read_ahead_thread, &readers[j]) != 0) {
      stop_read_ahead(a);
      return false;
    }
    ++a.readers;
  }
  in.ahead = &a;
  return true;
}

// Takes the next slot: puts the bytes still held in front of its bytes,
// then gives the slot held so far back. Bytes held that do not fit in front
// of it (a long match) get the slot's bytes after them, in `grown`, and the
// slot is given back at once. False when memory for that cannot be had.
bool take_slot(TextInput& in) {
  ReadAhead& a = *in.ahead;
  size_t k = a.taken;
  Slot& slot = a.slots[k % SLOTS];
  {
    std::unique_lock<std::mutex> hold(a.lock);
    while (slot.number != k + 1) {
      if (a.reader_waits) {  // its place is free now
        a.reader_waits = false;
        a.freed.notify_all();
      }
      a.counter_waits = true;
      a.filled_one.wait(hold);
    }
  }
  unsigned char* data = slot.base + SLOT_FRONT;
  size_t front = in.pending_cr && !slot.lf_first ? 1 : 0;
  size_t held = in.end - in.pos;
  size_t done = k;  // the slots the counter is done with once this is taken
  if (held + front <= SLOT_FRONT) {
    if (front) data[-1] = '\r';
    std::memcpy(data - front - held, in.buffer + in.pos, held);
    in.buffer = slot.base;
    in.pos = SLOT_FRONT - front - held;
    in.end = SLOT_FRONT + slot.got;
  } else {
    if (!hold_with_room(in, front + slot.got)) return no_memory(in);
    if (front) in.buffer[in.end++] = '\r';
    std::memcpy(in.buffer + in.end, data, slot.got);
    in.end += slot.got;
    done = k + 1;
  }
  if (slot.last) in.eof = true;
  if (slot.failed) {
    in.failed = true;
    in.error = slot.error;
  }
  in.pending_cr = slot.cr_last;
  a.taken = k + 1;
  if (done > 0) {
    std::lock_guard<std::mutex> hold(a.lock);
    a.given_back = done;
    if (a.reader_waits && k % (SLOTS / 2) == 0) {
      a.reader_waits = false;
      a.freed.notify_all();
    }
  }
  return true;
}

}  // namespace

void start_input(TextInput& in, int fd, bool regular) {
  in.fd = fd;
  in.regular = regular;
  in.bytes = nullptr;
  in.bytes_left = 0;
  in.buffer = in.own;
  in.ahead = nullptr;
  in.pos = 0;
  in.end = 0;
  in.eof = false;
  in.pending_cr = false;
  in.failed = false;
  in.error = 0;
  in.out_of_memory = false;
  in.no_more_newlines = false;
  struct stat st;
  if (regular && fstat(fd, &st) == 0) start_read_ahead(in, fd, st.st_size);
}

void start_input(TextInput& in, const unsigned char* data, size_t size) {
  start_input(in, -1);
  in.bytes = data;
  in.bytes_left = size;
}

bool have_bytes(TextInput& in, size_t count) {
  while (in.end - in.pos < count) {
    if (in.eof) return false;
    if (in.ahead != nullptr) {
      if (!take_slot(in)) return false;
      continue;
    }
    // Room for a whole block (and a CR held back) after the held bytes.
    if (capacity(in) - in.end < READ_BLOCK + 1 && !hold_with_room(in, READ_BLOCK + 1))
      return no_memory(in);
    read_block(in);
  }
  return true;
}

void use_read_ahead(ReadAheadRule rule) { read_ahead_rule = rule; }

void end_input(TextInput& in) {
  if (in.ahead != nullptr) {
    stop_read_ahead(*in.ahead);
    in.ahead = nullptr;
  }
  in.buffer = in.own;
  in.pos = in.end = 0;
  std::free(in.grown);
  in.grown = nullptr;
  in.grown_size = 0;
}

}  // namespace srclines
