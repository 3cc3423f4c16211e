/*
 * Hands every caller the same mutex, built thread-safely on first use.
 */
#include "core/console_lock.h"

namespace pixmend {

std::mutex& consoleLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace pixmend
