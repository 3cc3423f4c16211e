#pragma once

#include <mutex>

namespace pixmend {

// While it lives, the process's standard error goes nowhere.
//
// libde265, libheif's only HEVC decoder, writes its complaints about a
// damaged stream straight to standard error, and neither it nor libheif
// offers a way to stop it. The HEIF reader holds one of these while libheif
// works. It holds the console lock for its whole life, so two readers on two
// threads take turns (each restores what it saved) and a message written
// under the lock on another thread waits rather than vanishing.
class QuietConsole {
 public:
  QuietConsole();
  ~QuietConsole();
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  int saved_ = -1;
};

}  // namespace pixmend
