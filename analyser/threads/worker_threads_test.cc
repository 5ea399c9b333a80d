// The workers of split jobs: every piece done once, never two at once by
// one worker, worker numbers within the count, signals left to the caller,
// and a child made by fork() that splits a job of its own.
#include "threads/worker_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

TEST(Workers, EveryPieceOnceAndNoWorkerTwiceAtOnce) {
  for (int pieces : {1, 2, 7, 15, 40, analyser::MAX_PIECES}) {
    for (int job = 0; job < 3; ++job) {
      std::atomic<int> done[analyser::MAX_PIECES] = {};
      std::atomic<bool> busy[analyser::MAX_WORKERS] = {};
      std::atomic<bool> overlap{false}, out_of_range{false}, signals_open{false};
      const int workers = analyser::workers_for(pieces);
      auto work = [&](int piece, int worker) {
        if (worker < 0 || worker >= workers) {
          out_of_range = true;
          return;
        }
        if (busy[worker].exchange(true)) overlap = true;
        ++done[piece];
        if (worker != 0) {
          sigset_t mask;
          pthread_sigmask(SIG_BLOCK, nullptr, &mask);
          if (!sigismember(&mask, SIGINT) || !sigismember(&mask, SIGWINCH)) signals_open = true;
        }
        std::this_thread::yield();
        busy[worker] = false;
      };
      analyser::run_pieces(pieces, work);
      for (int i = 0; i < pieces; ++i) EXPECT_EQ(done[i], 1) << pieces << " pieces, piece " << i;
      EXPECT_FALSE(overlap) << pieces;
      EXPECT_FALSE(out_of_range) << pieces;
      EXPECT_FALSE(signals_open) << "a worker takes signals meant for the caller";
    }
  }
}

TEST(Workers, PiecesOfABlockOfBytes) {
  EXPECT_EQ(analyser::piece_count(0, 1 << 18), 1);
  EXPECT_EQ(analyser::piece_count(100, 0), 1);
  EXPECT_EQ(analyser::piece_count(std::size_t{1} << 40, 1 << 18), analyser::MAX_PIECES);
  int expected = std::thread::hardware_concurrency() > 1 ? 40 : 1;
  EXPECT_EQ(analyser::piece_count(std::size_t{10} << 20, 1 << 18), expected);
  EXPECT_GE(analyser::workers_for(1), 1);
  EXPECT_LE(analyser::workers_for(analyser::MAX_PIECES), analyser::MAX_WORKERS);
}

TEST(Workers, AChildOfForkSplitsAJobOfItsOwn) {
  // The parent's workers exist; the child has none of them and must not
  // wait for them.
  std::atomic<int> count{0};
  auto work = [&](int, int) { ++count; };
  analyser::run_pieces(16, work);
  ASSERT_EQ(count, 16);
  pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a child waiting for workers it does not have fails, not hangs
    std::atomic<int> in_child{0};
    auto child_work = [&](int, int) { ++in_child; };
    analyser::run_pieces(16, child_work);
    _exit(in_child == 16 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
