/*
 * Points standard error at /dev/null under the console lock and puts the saved descriptor back on
 * destruction.
 */
#include "formats/heif/quiet_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/console_lock.h"

namespace pixmend {

QuietConsole::QuietConsole() : lock_(consoleLock()) {
  // Text already buffered must reach the real standard error before the descriptor is swapped.
  std::fflush(stderr);
  std::cerr.flush();
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(nowhere);
}

QuietConsole::~QuietConsole() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  std::cerr.flush();
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace pixmend
