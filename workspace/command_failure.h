#pragma once

#include <exception>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_failure.h"

namespace pixmend {

// One failure that a command met, whether it went on after it or ended.
struct Failure {
  // The file it concerns; empty when it concerns none (an engine failure).
  std::string path;
  FileAction action = FileAction::Reading;
  FileFailureKind kind = FileFailureKind::Damaged;
  // The error's own message, as it stands.
  std::string message;
};

// The failure of reading or writing path, told by error's type.
Failure fileFailure(const std::string& path, FileAction action, const std::exception& error);
// A failure that concerns no file, shown by its message alone.
Failure plainFailure(std::string message);

// What the error box shows for a command's failures: `text` is its message,
// `details` the longer text behind its button (empty for none).
struct FailureReport {
  std::string text;
  std::string details;
};

// A failure about no file shows its message as it stands, once however often
// it happened. One file shows the line that says what happened to it, then
// its message on the next line. Several files show one summary line (how
// many, and why when it is the same for all), so that the box fits the
// screen however many failed. The details list every file, one "path:
// message" a line (the message alone when it names the file already).
FailureReport reportOf(const std::vector<Failure>& failures);

// The one error a workspace command raises, once it has ended, when anything
// failed in it: what() is the report's text.
class CommandFailure : public Error {
 public:
  explicit CommandFailure(std::vector<Failure> failures);
  const std::vector<Failure>& failures() const { return failures_; }
  const std::string& details() const { return details_; }

 private:
  CommandFailure(FailureReport report, std::vector<Failure>&& failures);

  std::vector<Failure> failures_;
  std::string details_;
};

}  // namespace pixmend
