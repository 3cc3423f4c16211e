#pragma once

#include "workspace/workspace_host.h"

namespace pixmend::test {

// A host that shows nothing and takes no background work: for workspace
// tests that look at the model alone.
class QuietHost : public WorkspaceHost {
 public:
  void beginBusy() override {}
  void endBusy() override {}
};

}  // namespace pixmend::test
