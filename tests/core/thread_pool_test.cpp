/*
 * Exercises a pool whose run calls a function with a task number and a thread number and returns
 * once the tasks are done. The tests read their counters straight after run, with no waiting of
 * their own, so a return that comes too early shows up as a missing count. They also use the same
 * pool again after a failure and after a change of size.
 */
#include "core/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pixmend {
namespace {

TEST(ThreadPoolTest, RunsEveryTaskOnceOnDistinctThreads) {
  for (int threads : {1, 2, 4}) {
    ThreadPool pool(threads);
    EXPECT_EQ(pool.threadCount(), threads);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::atomic<int>> runs(97);
      std::vector<std::atomic<int>> busy(static_cast<std::size_t>(threads));
      std::atomic<bool> shared{false};
      pool.run(97, [&](int task, int thread) {
        // busy counts the tasks now running under a thread number. A previous value other than 0
        // means two tasks held the same number at once, which would break callers that keep data
        // per thread.
        if (busy[static_cast<std::size_t>(thread)].fetch_add(1) != 0) shared = true;
        ++runs[static_cast<std::size_t>(task)];
        busy[static_cast<std::size_t>(thread)].fetch_sub(1);
      });
      for (const auto& r : runs) ASSERT_EQ(r.load(), 1);
      EXPECT_FALSE(shared.load());
    }
  }
}

TEST(ThreadPoolTest, PassesTheFirstFailureOnAndStaysUsable) {
  ThreadPool pool(3);
  EXPECT_THROW(pool.run(50,
                        [](int task, int) {
                          // One task of 50 throws, and the exception has to come out of run on the
                          // calling thread.
                          if (task == 7) throw std::runtime_error("task 7");
                        }),
               std::runtime_error);
  std::atomic<int> count{0};
  // A second run shows that the failure neither ended the workers nor left its exception behind.
  pool.run(10, [&](int, int) { ++count; });
  EXPECT_EQ(count.load(), 10);
}

// Workers started by a resize wait for the next run: had they taken an
// earlier run for new work, their extra turn could end a run before its
// tasks (or leave it waiting for ever).
TEST(ThreadPoolTest, AResizedPoolRunsEveryTaskBeforeReturning) {
  ThreadPool pool(2);
  for (int round = 0; round < 1000; ++round) {
    // The size alternates between 2 and 3, so every odd round grows the pool just before a run.
    pool.setThreadCount(2 + round % 2);
    std::atomic<int> done{0};
    pool.run(8, [&](int, int) {
      // Yielding before the count gives a run that returns too early more chance to be caught with
      // tasks unfinished.
      std::this_thread::yield();
      ++done;
    });
    ASSERT_EQ(done.load(), 8) << "round " << round;
  }
}

TEST(ThreadPoolTest, ChangesItsSize) {
  ThreadPool pool(1);
  pool.setThreadCount(3);
  EXPECT_EQ(pool.threadCount(), 3);
  std::atomic<int> count{0};
  pool.run(30, [&](int, int thread) {
    EXPECT_LT(thread, 3);
    ++count;
  });
  EXPECT_EQ(count.load(), 30);
  // A size of 0 is raised to 1.
  pool.setThreadCount(0);
  EXPECT_EQ(pool.threadCount(), 1);
}

}  // namespace
}  // namespace pixmend
