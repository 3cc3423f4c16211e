#pragma once

#include <mutex>

namespace pixmend {

// Held by whatever writes to, or redirects, the process's standard error, so
// that a reader silencing a library's console output on one thread never
// swallows, or is undone by, a message written on another.
std::mutex& consoleLock();

}  // namespace pixmend
