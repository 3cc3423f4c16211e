/*
 * Sorts a caught exception into a kind by its dynamic type, then words that kind either as a
 * sentence naming the file or as a short cause. Only the sorting looks at the exception. The
 * wordings work from the kind, and the action changes the sentence for OutOfMemory alone.
 */
#include "core/file_failure.h"

#include <cerrno>
#include <new>

#include "core/error.h"

namespace pixmend {

FileFailureKind fileFailureKindOf(const std::exception& error, FileAction action) {
  const bool writing = action == FileAction::Writing;
  // Tested first because OutOfMemoryError is also an Error and would otherwise end as CannotSave
  // or Damaged below.
  if (dynamic_cast<const OutOfMemoryError*>(&error) != nullptr ||
      dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return FileFailureKind::OutOfMemory;
  }
  if (const auto* file = dynamic_cast<const FileError*>(&error)) {
    const int reason = file->errorNumber();
    // A full disk counts only while writing: ENOSPC during a read gives CannotOpen.
    if (writing && (reason == ENOSPC || reason == EDQUOT)) return FileFailureKind::DiskFull;
    return writing ? FileFailureKind::CannotSave : FileFailureKind::CannotOpen;
  }
  // Writing ends here, so an UnsupportedImageError thrown during a save becomes CannotSave.
  if (writing) return FileFailureKind::CannotSave;
  if (dynamic_cast<const UnsupportedImageError*>(&error) != nullptr) {
    return FileFailureKind::Unsupported;
  }
  return FileFailureKind::Damaged;
}

std::string fileFailureLine(FileFailureKind kind, FileAction action, std::string_view fileName) {
  const std::string name = "「" + std::string(fileName) + "」";
  switch (kind) {
    case FileFailureKind::Damaged:
      return name + "は壊れているか、途中で切れています。";
    case FileFailureKind::Unsupported:
      return name + "は対応していない種類の画像です。";
    case FileFailureKind::OutOfMemory:
      return "メモリが不足しているため" + name +
             (action == FileAction::Writing ? "を保存できませんでした。" : "を開けませんでした。");
    case FileFailureKind::DiskFull:
      return "ディスクがいっぱいのため" + name + "を保存できませんでした。";
    case FileFailureKind::CannotOpen:
      return name + "を開けませんでした。ファイルがないか、読み取りが許可されていません。";
    case FileFailureKind::CannotSave:
      return name + "を保存できませんでした。";
  }
  return name;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view fileFailureReason(FileFailureKind kind) {
  switch (kind) {
    case FileFailureKind::Damaged:
      return "壊れているか途中で切れています";
    case FileFailureKind::Unsupported:
      return "対応していない種類の画像です";
    case FileFailureKind::OutOfMemory:
      return "メモリが不足しています";
    case FileFailureKind::DiskFull:
      return "ディスクがいっぱいです";
    case FileFailureKind::CannotOpen:
      return "ファイルがないか読み取りが許可されていません";
    case FileFailureKind::CannotSave:
      return "書き込めません";
  }
  return {};
}

}  // namespace pixmend
