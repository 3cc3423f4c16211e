#pragma once

#include <stdexcept>
#include <string>

namespace pixmend {

// Every failure the program reports is an exception carrying the text the user
// sees; the user interface shows what() as it stands.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a pixel block of the asked size cannot be had.
class OutOfMemoryError : public Error {
 public:
  OutOfMemoryError();
};

inline constexpr const char* kOutOfMemoryMessage = "メモリが不足しています";

}  // namespace pixmend
