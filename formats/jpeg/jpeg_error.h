#pragma once

// libjpeg's error handling turned into the program's errors.
//
// libjpeg reports a failure by calling the error manager's error_exit, which
// must not return. An exception cannot travel through libjpeg's C frames, so
// error_exit jumps back to the point where our code entered libjpeg, and the
// error is raised from there, after the libjpeg object is destroyed by its
// owner.

#include <csetjmp>
#include <cstdio>
#include <utility>

#include "core/error.h"
#include "formats/jpeg/libjpeg.h"

namespace pixmend {

// "JPEG エラー #<code>", with libjpeg's message code of the failure.
class JpegError : public Error {
 public:
  explicit JpegError(int code);
  int code() const { return code_; }

 private:
  int code_;
};

// An error manager for one libjpeg object: failures end the libjpeg call
// (see run), warnings and traces are dropped, nothing is printed.
class JpegErrorManager {
 public:
  JpegErrorManager();
  JpegErrorManager(const JpegErrorManager&) = delete;
  JpegErrorManager& operator=(const JpegErrorManager&) = delete;

  jpeg_error_mgr* get() { return &manager_.base; }

  // Calls f, which must only call libjpeg and hold no object with a
  // destructor (a failure leaves f's frame by longjmp). Raises JpegError with
  // the failure's message code when libjpeg fails inside f.
  template <typename F>
  void run(F&& f) {
    if (!attempt(f)) throw JpegError(manager_.base.msg_code);
  }

 private:
  struct Manager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
  };

  template <typename F>
  bool attempt(F& f) {
    if (setjmp(manager_.jump) != 0) return false;
    f();
    return true;
  }

  static void errorExit(j_common_ptr info);
  static void emitMessage(j_common_ptr info, int level);
  static void outputMessage(j_common_ptr info);

  Manager manager_;
};

}  // namespace pixmend
