// The worker threads of split jobs. They are started the first time a job
// needs them and then wait for the next job for the life of the process,
// so that the few jobs of a run pay for starting them once; each sets to
// work as soon as it is started or woken, so a job does not wait for all
// to start. The pieces of a job are claimed from one counter, the caller
// claiming too.
// POSIX threads are used directly: a thread that cannot be started is an
// answer, not an exception. Each worker waits on a semaphore of its own,
// so waking them takes no turns at a shared lock. Workers block every
// signal, so signals keep reaching the thread that expects them.
#include "threads/worker_threads.h"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace analyser {

namespace {

// Workers do little on their stacks.
constexpr size_t WORKER_STACK_BYTES = 256 << 10;

struct Pool {
  bool started[MAX_WORKERS] = {};
  bool failed[MAX_WORKERS] = {};  // could not be started: never tried again
  sem_t go[MAX_WORKERS];
  sem_t done;
  bool ready = false;  // the semaphores are set up
  // The current job, written before any worker is woken for it.
  void (*work)(void*, int, int) = nullptr;
  void* context = nullptr;
  int pieces = 0;
  int workers = 0;  // workers 1 .. workers - 1 take part
  std::atomic<int> next_piece{0};
};

Pool& pool() {
  static Pool p;
  return p;
}

void wait_on(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

// Claims and does pieces of the current job until none is left.
void do_pieces(Pool& p, int worker) {
  for (;;) {
    int piece = p.next_piece.fetch_add(1, std::memory_order_relaxed);
    if (piece >= p.pieces) return;
    p.work(p.context, piece, worker);
  }
}

void* worker_main(void* argument) {
  const int worker = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  Pool& p = pool();
  for (;;) {
    wait_on(&p.go[worker]);
    do_pieces(p, worker);
    sem_post(&p.done);
  }
  return nullptr;
}

// Starts worker `worker` with every signal blocked in it; false when the
// thread cannot be had.
bool start_thread(int worker) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  bool sized = pthread_attr_init(&attributes) == 0;
  if (sized) pthread_attr_setstacksize(&attributes, WORKER_STACK_BYTES);
  pthread_t thread;
  void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(worker));
  bool started = pthread_create(&thread, sized ? &attributes : nullptr, worker_main, argument) == 0;
  if (started) pthread_detach(thread);
  if (sized) pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

// In a child made by fork() only the forking thread lives on: the child's
// pool starts afresh, with semaphores of its own.
void forget_threads_in_child() {
  Pool& p = pool();
  for (int w = 0; w < MAX_WORKERS; ++w) {
    p.started[w] = p.failed[w] = false;
    sem_init(&p.go[w], 0, 0);
  }
  sem_init(&p.done, 0, 0);
}

int& worker_limit() {
  static int limit = 0;
  return limit;
}

int processors() { return usable_processors(); }

}  // namespace

int usable_processors() {
  int count = worker_limit();
  if (count == 0) {
    // The processors this run may be scheduled on, which a container or
    // taskset may make fewer than the machine has.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
      count = CPU_COUNT(&cpus);
    else
      count = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  }
  return std::clamp(count, 1, MAX_WORKERS);
}

void set_worker_limit(int processors) { worker_limit() = processors < 0 ? 0 : processors; }

bool parse_worker_count(const char* text, int& processors) {
  int count = 0;
  const char* p = text;
  if (*p < '1' || *p > '9') return false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    count = count * 10 + (*p - '0');
    if (count > 1024) return false;
  }
  if (*p != '\0') return false;
  processors = count;
  return true;
}

int piece_count(size_t bytes, size_t bytes_each) {
  if (processors() == 1) return 1;
  size_t wanted = bytes_each == 0 ? 1 : bytes / bytes_each;
  return static_cast<int>(std::clamp<size_t>(wanted, 1, MAX_PIECES));
}

int workers_for(int pieces) { return std::clamp(std::min(pieces, processors()), 1, MAX_WORKERS); }

void run_pieces(int pieces, void (*work)(void* context, int piece, int worker), void* context) {
  pieces = std::clamp(pieces, 0, MAX_PIECES);
  if (pieces == 0) return;
  Pool& p = pool();
  if (!p.ready) {
    for (sem_t& s : p.go) sem_init(&s, 0, 0);
    sem_init(&p.done, 0, 0);
    pthread_atfork(nullptr, nullptr, forget_threads_in_child);
    p.ready = true;
  }
  p.work = work;
  p.context = context;
  p.pieces = pieces;
  p.workers = workers_for(pieces);
  p.next_piece.store(0, std::memory_order_relaxed);
  // Workers woken (and started, the first time) one by one, each set to
  // work at once; the caller then claims pieces with them.
  for (int worker = 1; worker < p.workers; ++worker) {
    if (!p.started[worker] && !p.failed[worker]) {
      if (start_thread(worker))
        p.started[worker] = true;
      else
        p.failed[worker] = true;
    }
    if (p.started[worker])
      sem_post(&p.go[worker]);
    else
      sem_post(&p.done);  // standing in for it
  }
  do_pieces(p, 0);
  for (int i = 1; i < p.workers; ++i) wait_on(&p.done);
}

}  // namespace analyser
