// Starting and joining the worker threads of a split job. POSIX threads
// are used directly: a thread that cannot be started is an answer, not an
// exception, and its piece is then done by the caller.
#include "worker_threads.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>

namespace analyser {

namespace {

struct Piece {
  void (*work)(void*, int);
  void* context;
  int index;
};

void* run_piece(void* argument) {
  const Piece* piece = static_cast<const Piece*>(argument);
  piece->work(piece->context, piece->index);
  return nullptr;
}

}  // namespace

int worker_count(size_t bytes, size_t bytes_each) {
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  size_t most = static_cast<size_t>(std::clamp<long>(online, 1, MAX_WORKERS));
  size_t wanted = bytes_each == 0 ? 1 : bytes / bytes_each;
  return static_cast<int>(std::clamp<size_t>(wanted, 1, most));
}

void run_workers(int count, void (*work)(void* context, int index), void* context) {
  count = std::clamp(count, 0, MAX_WORKERS);
  Piece pieces[MAX_WORKERS];
  pthread_t threads[MAX_WORKERS];
  bool started[MAX_WORKERS] = {};
  for (int i = 1; i < count; ++i) {
    pieces[i] = Piece{work, context, i};
    started[i] = ::pthread_create(&threads[i], nullptr, run_piece, &pieces[i]) == 0;
  }
  if (count > 0) work(context, 0);
  for (int i = 1; i < count; ++i)
    if (!started[i]) work(context, i);
  for (int i = 1; i < count; ++i)
    if (started[i]) ::pthread_join(threads[i], nullptr);
}

}  // namespace analyser
