// Pieces of one job done at once by worker threads: the data-file reader
// splits a large file into byte ranges and checks and builds them side by
// side. Pieces are handed out in order to whichever worker is free, so a
// worker that started late or was held up simply takes fewer. Workers never
// stop the program; they report back and the caller decides.
#pragma once
#include <cstddef>
#include <cstdint>

namespace analyser {

// The most workers that run at once, the caller included: the bound of
// arrays of per-worker state.
inline constexpr int MAX_WORKERS = 16;

// The most pieces one job is split into: the bound of arrays of per-piece
// state.
inline constexpr int MAX_PIECES = 64;

// The processors the run may use: those its affinity mask allows (at
// least one), or as many as set_worker_limit last chose; never more than
// MAX_WORKERS.
int usable_processors();

// Chooses how many processors the workers use from now on (VELMOR_JOBS);
// 0 goes back to the affinity mask. Before any job, from one thread.
void set_worker_limit(int processors);

// Reads a processor count as VELMOR_JOBS gives it: a whole number from 1
// to 1024, digits only. False for anything else.
bool parse_worker_count(const char* text, int& processors);

// How many pieces a job of `bytes` bytes is worth: one per `bytes_each`,
// at least one; at most MAX_PIECES, and only one when this machine has a
// single processor.
int piece_count(size_t bytes, size_t bytes_each);

// How many workers (the caller included) a job of `pieces` pieces may run
// on: the workers 0 .. that number - 1.
int workers_for(int pieces);

// Calls work(context, piece, worker) for every piece in [0, pieces) and
// returns when all calls have returned. `worker` is 0 for the calling
// thread and 1 .. MAX_WORKERS - 1 for the worker threads (started when
// first needed, one per processor at most, kept for later jobs); calls
// with the same `worker` never overlap. With no thread to be had, the
// caller does every piece. One job at a time: not to be called from a
// piece. Never fails.
void run_pieces(int pieces, void (*work)(void* context, int piece, int worker), void* context);

// The same for a callable taking the piece and the worker.
template <class Work>
void run_pieces(int pieces, Work& work) {
  run_pieces(
      pieces,
      [](void* context, int piece, int worker) { (*static_cast<Work*>(context))(piece, worker); },
      &work);
}

}  // namespace analyser
