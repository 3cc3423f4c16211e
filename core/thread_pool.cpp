#include "core/thread_pool.h"

#include <algorithm>

namespace pixmend {

namespace {

// The pool of the innermost CallerOnly scope on this thread.
thread_local ThreadPool* callerPool = nullptr;

}  // namespace

ThreadPool& ThreadPool::shared() {
  if (callerPool != nullptr) return *callerPool;
  static ThreadPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  return pool;
}

ThreadPool::CallerOnly::CallerOnly() : outer_(callerPool) {
  // One pool does for every scope of every thread: without workers, run()
  // takes no lock and works on the caller alone.
  static ThreadPool alone(1);
  callerPool = &alone;
}

ThreadPool::CallerOnly::~CallerOnly() { callerPool = outer_; }

ThreadPool::ThreadPool(int threadCount) { startWorkers(std::max(threadCount, 1) - 1); }

ThreadPool::~ThreadPool() { stopWorkers(); }

void ThreadPool::setThreadCount(int threadCount) {
  const std::lock_guard runLock(runMutex_);
  threadCount = std::max(threadCount, 1);
  if (threadCount == this->threadCount()) return;
  stopWorkers();
  startWorkers(threadCount - 1);
}

void ThreadPool::startWorkers(int count) {
  std::size_t generation = 0;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = false;
    generation = generation_;
  }
  // A new worker waits for the next run: had it counted the runs from 0, it
  // would take the last one for new work, and its extra turn could bring the
  // count of busy workers below 0, so that run() waited for ever.
  for (int i = 0; i < count; ++i)
    workers_.emplace_back([this, i, generation] { workerLoop(i + 1, generation); });
}

void ThreadPool::stopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void ThreadPool::work(int thread) {
  for (;;) {
    int task = 0;
    {
      const std::lock_guard lock(mutex_);
      if (nextTask_ >= taskCount_ || failure_) return;
      task = nextTask_++;
    }
    try {
      (*body_)(task, thread);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

void ThreadPool::workerLoop(int thread, std::size_t seen) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    work(thread);
    {
      const std::lock_guard lock(mutex_);
      --busyWorkers_;
    }
    done_.notify_one();
  }
}

void ThreadPool::run(int taskCount, const std::function<void(int task, int thread)>& body) {
  if (taskCount <= 0) return;
  // A pool of the caller alone shares nothing, so callers on several threads
  // (files converted at once) run side by side instead of one after another.
  if (workers_.empty()) {
    for (int task = 0; task < taskCount; ++task) body(task, 0);
    return;
  }
  const std::lock_guard runLock(runMutex_);
  if (taskCount == 1) {
    for (int task = 0; task < taskCount; ++task) body(task, 0);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    body_ = &body;
    taskCount_ = taskCount;
    nextTask_ = 0;
    failure_ = nullptr;
    busyWorkers_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  work(0);
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busyWorkers_ == 0; });
    body_ = nullptr;
    failure = failure_;
    failure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pixmend
