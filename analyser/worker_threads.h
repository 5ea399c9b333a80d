// Pieces of one job done at once on threads of their own: the data-file
// reader splits a large file into byte ranges and checks and builds them
// side by side. Workers never stop the program; they report back and the
// caller decides.
#pragma once
#include <cstddef>

namespace analyser {

// The most workers one job is split among.
inline constexpr int MAX_WORKERS = 16;

// How many workers a job of `bytes` bytes is worth: one per `bytes_each`,
// at least one, at most the processors online and MAX_WORKERS.
int worker_count(size_t bytes, size_t bytes_each);

// Calls work(context, i) for every i in [0, count) and returns when all
// calls have returned. Each call but the first runs on a thread of its
// own; a call whose thread cannot be started runs on the calling thread
// after the first. Never fails.
void run_workers(int count, void (*work)(void* context, int index), void* context);

// The same for a callable taking the index.
template <class Work>
void run_workers(int count, Work& work) {
  run_workers(
      count, [](void* context, int index) { (*static_cast<Work*>(context))(index); },
      &work);
}

}  // namespace analyser
