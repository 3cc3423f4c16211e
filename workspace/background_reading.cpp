#include "workspace/background_reading.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/file_failure.h"
#include "formats/load_dispatch.h"
#include "resample/view_fitting.h"
#include "workspace/frame_fitting.h"

namespace pixmend {

namespace {

// Two readers keep both cores of a small machine busy while the window's
// thread stays free; more would only hold more pictures at once.
unsigned readerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 2u); }

// A file of the batch that no reader has begun.
struct PendingFile {
  std::size_t index = 0;
  std::string path;
  bool autoOrient = true;
};

// Reads the file of pending as a document opened at once would; the view is
// left for the fit.
ReadOutcome readFile(const PendingFile& pending) {
  ReadOutcome outcome;
  outcome.index = pending.index;
  outcome.path = pending.path;
  try {
    outcome.stamp = stampOf(pending.path, pending.autoOrient);
    // A missing file opens nothing, and fails nothing.
    if (!outcome.stamp) return outcome;
    readImage(pending.path, outcome.picture, {.autoOrient = pending.autoOrient});
  } catch (const std::exception& error) {
    // std::bad_alloc included: fileFailure tells it as memory running out.
    outcome.picture = Bitmap();
    outcome.failure = fileFailure(pending.path, FileAction::Reading, error);
  }
  return outcome;
}

// Fits outcome's picture for request, keeping its colour key. A fit that
// fails leaves the view empty: the window fits the document when it shows
// it, and reports the failure then.
void fitOutcome(ReadOutcome& outcome, const FitRequest& request) {
  outcome.request = request;
  if (outcome.picture.isEmpty()) return;
  try {
    Fitted fitted = fitEveryFrame(outcome.picture, request.mode, request.target,
                                  request.previewWidth, request.previewHeight);
    outcome.view = std::move(fitted.image);
    outcome.reduced = fitted.reduced;
  } catch (const std::exception&) {
    outcome.view = Bitmap();
    outcome.reduced = false;
  }
}

}  // namespace

// Everything the window's thread and the readers share, under one mutex.
struct BackgroundReading::Shared {
  explicit Shared(std::function<void()> readyCall) : ready(std::move(readyCall)) {}

  void work();
  // Whether the next outcome to take is there, or nothing more will come.
  bool nextReadyOrNoneLeft() const {
    return finished.contains(nextToTake) || (pending.empty() && reading == 0);
  }

  const std::function<void()> ready;
  const std::size_t readers = readerCount();

  mutable std::mutex mutex;
  // Readers wait here for a file to read and room to keep its outcome.
  std::condition_variable workOrQuit;
  // The window's thread waits here for outcomes and for readers to finish.
  std::condition_variable outcomeOrIdle;

  std::deque<PendingFile> pending;
  FitRequest request;
  // Files being read now; their outcomes are dropped when they were
  // stopped while being read.
  std::size_t reading = 0;
  // Outcomes read and not yet taken, by their index.
  std::map<std::size_t, ReadOutcome> finished;
  // Outcomes below this index were taken or dropped.
  std::size_t nextToTake = 0;
  std::size_t total = 0;
  bool quit = false;

  std::vector<std::thread> threads;
};

void BackgroundReading::Shared::work() {
  std::unique_lock lock(mutex);
  while (true) {
    // Outcomes waiting to be taken hold whole pictures: a reader starts no
    // file while as many are read or wait as there are readers, so that no
    // more pictures than readers are alive however far the window lags.
    workOrQuit.wait(
        lock, [&] { return quit || (!pending.empty() && finished.size() + reading < readers); });
    if (quit) return;
    PendingFile file = std::move(pending.front());
    pending.pop_front();
    ++reading;
    lock.unlock();

    ReadOutcome outcome = readFile(file);

    lock.lock();
    // The fit follows the window's size as it is when the fit begins.
    const FitRequest fitFor = request;
    lock.unlock();

    fitOutcome(outcome, fitFor);

    lock.lock();
    --reading;
    // A file stopped while it was read is dropped.
    if (outcome.index >= nextToTake) finished.emplace(outcome.index, std::move(outcome));
    outcomeOrIdle.notify_all();
    // Told under the lock, so that once stop() has returned no call is on
    // its way to a window that may be closing.
    if (ready) ready();
  }
}

BackgroundReading::BackgroundReading(std::function<void()> ready, Priority priority)
    : shared_(std::make_unique<Shared>(std::move(ready))) {
  try {
    for (std::size_t i = 0; i < shared_->readers; ++i) {
      shared_->threads.emplace_back([shared = shared_.get(), priority] {
        if (priority == Priority::Idle) {
          // The lowest nice value, for this thread only: it yields to all
          // other work yet is never starved by it. Where the system refuses,
          // it runs at the normal priority.
          setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        }
        shared->work();
      });
    }
  } catch (...) {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->quit = true;
    }
    shared_->workOrQuit.notify_all();
    for (std::thread& thread : shared_->threads) thread.join();
    throw;
  }
}

BackgroundReading::~BackgroundReading() {
  stop();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
  }
  shared_->workOrQuit.notify_all();
  for (std::thread& thread : shared_->threads) thread.join();
}

void BackgroundReading::add(const std::vector<std::string>& paths, bool autoOrient,
                            const FitRequest& request) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->request = request;
    for (const std::string& path : paths) {
      shared_->pending.push_back({shared_->total++, path, autoOrient});
    }
  }
  shared_->workOrQuit.notify_all();
}

void BackgroundReading::setFitRequest(const FitRequest& request) {
  std::lock_guard lock(shared_->mutex);
  shared_->request = request;
}

std::vector<ReadOutcome> BackgroundReading::takeReady() {
  std::vector<ReadOutcome> outcomes;
  {
    std::lock_guard lock(shared_->mutex);
    auto& finished = shared_->finished;
    for (auto next = finished.find(shared_->nextToTake); next != finished.end();
         next = finished.find(shared_->nextToTake)) {
      outcomes.push_back(std::move(next->second));
      finished.erase(next);
      ++shared_->nextToTake;
    }
  }
  // Room for the readers to go on.
  if (!outcomes.empty()) shared_->workOrQuit.notify_all();
  return outcomes;
}

void BackgroundReading::waitForReady() {
  std::unique_lock lock(shared_->mutex);
  shared_->outcomeOrIdle.wait(lock, [&] { return shared_->nextReadyOrNoneLeft(); });
}

void BackgroundReading::stop() {
  cancel();
  std::unique_lock lock(shared_->mutex);
  shared_->outcomeOrIdle.wait(lock, [&] { return shared_->reading == 0; });
  shared_->finished.clear();
}

void BackgroundReading::cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->pending.clear();
  // Files being read finish, and are dropped as they come in.
  shared_->nextToTake = shared_->total;
  shared_->finished.clear();
}

bool BackgroundReading::busy() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->reading > 0;
}

std::size_t BackgroundReading::picturesInHand() const { return 2 * shared_->readers; }

std::size_t BackgroundReading::total() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->total;
}

std::size_t BackgroundReading::taken() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->nextToTake;
}

bool BackgroundReading::running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->nextToTake < shared_->total;
}

}  // namespace pixmend
