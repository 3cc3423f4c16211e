#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "workspace/command_failure.h"
#include "workspace/fitted_view.h"
#include "workspace/kept_picture.h"

namespace pixmend {

// One file of a batch as a worker thread read it.
struct ReadOutcome {
  // Its place in the batch, counted over every add().
  std::size_t index = 0;
  std::string path;
  // The picture as read; empty when the file was missing or held no
  // picture (it then opens nothing, as a file opened at once would), or when
  // reading failed.
  Bitmap picture;
  // The file's stamp, taken before it was read.
  std::optional<FileStamp> stamp;
  // picture fitted for request, colour key kept; empty when the fit failed
  // (the document is then fitted when it is shown).
  FitRequest request;
  Bitmap view;
  bool reduced = false;
  // Why the file could not be read, as a file opened at once would fail.
  std::optional<Failure> failure;
};

// Reads the files of a batch on worker threads and fits each for the view,
// so that the window's thread only adds the documents. Outcomes are handed
// back in the batch's order. Only a few files are read ahead of what has
// been taken, so that the pictures waiting to be taken stay few.
class BackgroundReading {
 public:
  // ready is called on a worker thread whenever an outcome may be ready to
  // take; it must not call back into this object (the window posts a call
  // to its own thread).
  // How the readers share the processors with the rest of the program:
  // Normal for files the user asked for, Idle for work ahead of the user
  // (the neighbours of the shown photo), which gives way to everything else.
  enum class Priority { Normal, Idle };

  explicit BackgroundReading(std::function<void()> ready, Priority priority = Priority::Normal);
  // Stops, waiting for the files being read.
  ~BackgroundReading();
  BackgroundReading(const BackgroundReading&) = delete;
  BackgroundReading& operator=(const BackgroundReading&) = delete;

  // Appends files to the batch, read with autoOrient and fitted for request.
  void add(const std::vector<std::string>& paths, bool autoOrient, const FitRequest& request);
  // The fit for files whose fit has not begun (the window changed size).
  void setFitRequest(const FitRequest& request);
  // The outcomes ready, in the batch's order; an outcome whose predecessor
  // is not ready yet waits for it.
  std::vector<ReadOutcome> takeReady();
  // Blocks until takeReady would give something or nothing is left to read.
  void waitForReady();
  // Drops the files not begun; those being read are finished and dropped.
  void stop();
  // stop() without waiting for the files being read: they are dropped when
  // they are done. Destroying the object still waits for them; busy() says
  // whether it would.
  void cancel();
  bool busy() const;

  // Files in the batch, and files taken by takeReady (or dropped by stop).
  std::size_t total() const;
  std::size_t taken() const;
  // Whether files remain to be taken.
  bool running() const;
  // The most pictures alive at once on their way to documents: being read,
  // waiting to be taken, or taken and not yet added (a reader starts the
  // next file as soon as its outcome is taken).
  std::size_t picturesInHand() const;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace pixmend
