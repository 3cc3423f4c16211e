#pragma once

namespace pixmend {

// While it lives, the process's standard error goes nowhere.
//
// libde265, libheif's only HEVC decoder, writes its complaints about a
// damaged stream straight to standard error, and neither it nor libheif
// offers a way to stop it. The HEIF reader holds one of these while libheif
// works; the program does nothing else at that time (readers run on the one
// thread that also writes the program's own messages, after the read).
class QuietConsole {
 public:
  QuietConsole();
  ~QuietConsole();
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace pixmend
