#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace pixmend {

// Whether a file was being read (opened) or written (saved) when it failed.
enum class FileAction { Reading, Writing };

// What happened to a file, in the terms a user can act on.
enum class FileFailureKind {
  Damaged,      // reading: the file is damaged or cut short
  Unsupported,  // reading: a kind of picture the reader does not take
  OutOfMemory,  // either: not enough memory
  DiskFull,     // writing: the disk (or the user's quota) is full
  CannotOpen,   // reading: missing, not an ordinary file, or not readable
  CannotSave,   // writing: any other failure
};

// The kind of a failure, told by the error's type (and a FileError's errno),
// never by its text: OutOfMemoryError or std::bad_alloc, FileError,
// UnsupportedImageError; any other error while reading means a damaged file,
// while writing a file that could not be saved.
FileFailureKind fileFailureKindOf(const std::exception& error, FileAction action);

// The line above an error's own message in the error box: what happened to
// the file named fileName, in a sentence.
std::string fileFailureLine(FileFailureKind kind, FileAction action, std::string_view fileName);

// The cause in a few words, for a summary of several files that all failed
// the same way ("メモリが不足しています").
std::string_view fileFailureReason(FileFailureKind kind);

}  // namespace pixmend
