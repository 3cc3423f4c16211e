#pragma once

namespace pixmend {

// What the workspace needs from the window around it: the busy pointer.
// Failures are not shown through it: a command raises them once it has
// ended. Tests put a recorder in its place.
class WorkspaceHost {
 public:
  virtual ~WorkspaceHost() = default;
  // Shows the busy pointer, remembering the one before; calls nest.
  virtual void beginBusy() = 0;
  // Restores the pointer that the matching beginBusy remembered.
  virtual void endBusy() = 0;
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
