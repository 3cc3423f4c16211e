#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pixmend {

// A few worker threads that run numbered tasks (the rows of a resample, the
// pieces of a compressed stream) together with the calling thread. Each task
// writes its own part of the output, so how the tasks fall on the threads
// never changes a result.
class ThreadPool {
 public:
  // The pool the engines use, with one thread per processor at first; on a
  // thread inside a CallerOnly scope, that scope's pool.
  static ThreadPool& shared();

  // While it lives, shared() gives the thread that made it a pool of its own
  // with no workers: the engines it calls run on it alone, and never wait
  // for a run that another thread holds the shared pool for.
  class CallerOnly {
   public:
    CallerOnly();
    ~CallerOnly();
    CallerOnly(const CallerOnly&) = delete;
    CallerOnly& operator=(const CallerOnly&) = delete;

   private:
    ThreadPool* outer_;
  };

  explicit ThreadPool(int threadCount);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Threads taking part in run(), the caller included; at least 1.
  int threadCount() const { return static_cast<int>(workers_.size()) + 1; }
  // Not while another thread may be in run(). With one thread, run() takes no
  // lock, so several threads can each run their own tasks at once.
  void setThreadCount(int threadCount);

  // Calls body(task, thread) for every task in [0, taskCount) and returns when
  // all are done; thread is in [0, threadCount()) and no two calls running at
  // the same time share it. The first exception a task throws is rethrown
  // here once every thread has stopped.
  void run(int taskCount, const std::function<void(int task, int thread)>& body);

 private:
  void startWorkers(int count);
  void stopWorkers();
  // seen: the runs that were started before this worker.
  void workerLoop(int thread, std::size_t seen);
  void work(int thread);

  std::mutex runMutex_;  // one run() at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  const std::function<void(int, int)>* body_ = nullptr;
  int taskCount_ = 0;
  int nextTask_ = 0;
  int busyWorkers_ = 0;
  std::size_t generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace pixmend
