/*
 * Turns the failures a command met into the one error it raises. Each record carries a path, and
 * an empty one marks a failure that concerns no file; reportOf splits the list on that mark and
 * composes the box's text and details. CommandFailure's public constructor makes the report first,
 * then passes it with the list to the private one.
 */
#include "workspace/command_failure.h"

#include <algorithm>
#include <utility>

#include "core/file_utilities.h"

namespace pixmend {

Failure fileFailure(const std::string& path, FileAction action, const std::exception& error) {
  return {path, action, fileFailureKindOf(error, action), error.what()};
}

Failure plainFailure(std::string message) {
  Failure failure;
  failure.message = std::move(message);
  return failure;
}

namespace {

std::string detailLine(const Failure& failure) {
  if (failure.message.find(failure.path) != std::string::npos) return failure.message;
  return failure.path + ": " + failure.message;
}

// "3 個のファイルを開けませんでした（メモリが不足しています）".
std::string summaryOf(const std::vector<const Failure*>& files) {
  // One failed read among failed writes is enough for the summary to speak of opening.
  const bool saving = std::all_of(files.begin(), files.end(), [](const Failure* failure) {
    return failure->action == FileAction::Writing;
  });
  std::string summary = std::to_string(files.size()) + " 個のファイルを" +
                        (saving ? "保存できませんでした" : "開けませんでした");
  const FileFailureKind kind = files.front()->kind;
  const bool oneCause = std::all_of(
      files.begin(), files.end(), [kind](const Failure* failure) { return failure->kind == kind; });
  if (oneCause) summary += "（" + std::string(fileFailureReason(kind)) + "）";
  return summary;
}

void addLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += '\n';
  text += line;
}

}  // namespace

FailureReport reportOf(const std::vector<Failure>& failures) {
  // These point into failures, which outlives them; nothing is copied.
  std::vector<const Failure*> files;
  std::vector<std::string> others;
  for (const Failure& failure : failures) {
    if (!failure.path.empty()) {
      files.push_back(&failure);
    } else if (std::find(others.begin(), others.end(), failure.message) == others.end()) {
      others.push_back(failure.message);
    }
  }
  FailureReport report;
  if (files.size() == 1) {
    const Failure& only = *files.front();
    report.text =
        fileFailureLine(only.kind, only.action, fileNameOf(only.path)) + '\n' + only.message;
  } else if (files.size() > 1) {
    report.text = summaryOf(files);
  }
  for (const Failure* file : files) addLine(report.details, detailLine(*file));
  for (const std::string& message : others) addLine(report.text, message);
  return report;
}

// The order in which the two arguments are evaluated doesn't matter: the private constructor takes
// an rvalue reference, so std::move only casts here, and the list is still whole when reportOf
// reads it.
CommandFailure::CommandFailure(std::vector<Failure> failures)
    : CommandFailure(reportOf(failures), std::move(failures)) {}

CommandFailure::CommandFailure(FailureReport report, std::vector<Failure>&& failures)
    : Error(report.text), failures_(std::move(failures)), details_(std::move(report.details)) {}

}  // namespace pixmend
