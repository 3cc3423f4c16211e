#pragma once

#include "core/bitmap.h"

namespace pixmend {

// What the workspace needs from the window around it: the busy pointer, and
// word that work done in the background is ready.
// Failures are not shown through it: a command raises them once it has
// ended. Tests put a recorder in its place.
class WorkspaceHost {
 public:
  virtual ~WorkspaceHost() = default;
  // Shows the busy pointer, remembering the one before; calls nest.
  virtual void beginBusy() = 0;
  // Restores the pointer that the matching beginBusy remembered.
  virtual void endBusy() = 0;
  // Called on a worker thread when pictures read in the background may be
  // ready: the window then calls Workspace::adoptOpened on its own thread.
  // Tests and the command line wait with finishOpening instead.
  virtual void backgroundWorkReady() {}
  // Whether a batch of files is read on worker threads after its first file
  // (the window, which calls adoptOpened when told): otherwise every file is
  // read at once, within the command.
  virtual bool readsInBackground() const { return false; }
  // Whether a photo opened to be shown is first painted from a quick,
  // reduced decode while the whole picture is read and fitted (the window).
  virtual bool showsQuickPictures() const { return false; }
  // Whether an animation opened to be shown is first painted from its first
  // frame alone, fitted, while the whole animation is read and fitted (the
  // window, on any number of processors: the first frame is a small part
  // of the work).
  virtual bool showsFirstFrames() const { return false; }
  // Paints picture, fitted for the view, at once, in place of what is
  // shown until the command ends. It is for the eye only: the document, its
  // history and everything taken from the display get the exact fit.
  virtual void showQuickPicture(const Bitmap& picture) { (void)picture; }
};

// Shows the busy pointer for the life of the object, on every path.
class BusyScope {
 public:
  explicit BusyScope(WorkspaceHost& host) : host_(host) { host_.beginBusy(); }
  ~BusyScope() { host_.endBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  WorkspaceHost& host_;
};

}  // namespace pixmend
