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

// A file that could not be opened, read or written. It carries the system's
// reason (errno) beside the text, so that a full disk can be told from a
// missing folder without reading the message.
class FileError : public Error {
 public:
  FileError(const std::string& message, int errorNumber);
  int errorNumber() const { return errorNumber_; }

 private:
  int errorNumber_;
};

// A reader's refusal of a kind of picture it knows but does not decode (a
// size, compression or feature beyond it), as opposed to a damaged file.
class UnsupportedImageError : public Error {
 public:
  using Error::Error;
};

}  // namespace pixmend
