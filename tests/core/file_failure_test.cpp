/*
 * Checks how a failed file operation becomes a message for the user. An exception and the action
 * under way, reading or writing, are first reduced to a kind of failure, and the kind then selects
 * a full line naming the file or a short reason without it. The last test runs the real file
 * functions against a full device, missing paths and a folder, to see that their errors carry the
 * errno the first step relies on.
 */
#include "core/file_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>

#include "core/error.h"
#include "core/file_io.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The kind comes from the error's type and a FileError's errno, never from
// its text: a message that reads like another cause changes nothing.
TEST(FileFailureKind, IsToldByTheErrorsTypeNotItsText) {
  using enum FileFailureKind;
  const FileAction read = FileAction::Reading;
  const FileAction write = FileAction::Writing;
  // The action decides in some cases: EACCES and UnsupportedImageError each give one kind when
  // reading and another when writing, while lack of memory gives the same kind for both. Among
  // write errors, ENOSPC and EDQUOT are told apart from the rest as a full disk.
  const struct {
    const char* name;
    std::function<void()> raise;
    FileAction action;
    FileFailureKind kind;
  } cases[] = {
      {"out of memory, reading", [] { throw OutOfMemoryError(); }, read, OutOfMemory},
      {"out of memory, writing", [] { throw OutOfMemoryError(); }, write, OutOfMemory},
      {"a failed allocation", [] { throw std::bad_alloc(); }, read, OutOfMemory},
      {"no space left", [] { throw FileError("x", ENOSPC); }, write, DiskFull},
      {"quota exceeded", [] { throw FileError("x", EDQUOT); }, write, DiskFull},
      {"no permission to write", [] { throw FileError("x", EACCES); }, write, CannotSave},
      {"no folder to write in", [] { throw FileError("x", ENOENT); }, write, CannotSave},
      {"no permission to read", [] { throw FileError("x", EACCES); }, read, CannotOpen},
      {"a missing file", [] { throw FileError("x", ENOENT); }, read, CannotOpen},
      {"an unsupported picture", [] { throw UnsupportedImageError("x"); }, read, Unsupported},
      {"a writer that refuses", [] { throw UnsupportedImageError("x"); }, write, CannotSave},
      {"any other reader error", [] { throw Error("JPEG エラー #51"); }, read, Damaged},
      {"a text about memory", [] { throw Error(kOutOfMemoryMessage); }, read, Damaged},
      {"a text about support", [] { throw Error("not supported"); }, read, Damaged},
      {"any other writer error", [] { throw Error("Image is too large for GIF"); }, write,
       CannotSave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
      ADD_FAILURE() << "nothing raised";
    } catch (const std::exception& error) {
      EXPECT_EQ(fileFailureKindOf(error, c.action), c.kind);
    }
  }
}

TEST(FileFailureKind, EachHasItsLineAndReason) {
  using enum FileFailureKind;
  const FileAction read = FileAction::Reading;
  const FileAction write = FileAction::Writing;
  // The line depends on kind and action together, as the two OutOfMemory rows show, whereas the
  // reason takes the kind alone and is the same in both.
  const struct {
    FileFailureKind kind;
    FileAction action;
    const char* line;
    const char* reason;
  } cases[] = {
      {Damaged, read, "「a.png」は壊れているか、途中で切れています。",
       "壊れているか途中で切れています"},
      {Unsupported, read, "「a.png」は対応していない種類の画像です。",
       "対応していない種類の画像です"},
      {OutOfMemory, read, "メモリが不足しているため「a.png」を開けませんでした。",
       "メモリが不足しています"},
      {OutOfMemory, write, "メモリが不足しているため「a.png」を保存できませんでした。",
       "メモリが不足しています"},
      {DiskFull, write, "ディスクがいっぱいのため「a.png」を保存できませんでした。",
       "ディスクがいっぱいです"},
      {CannotOpen, read,
       "「a.png」を開けませんでした。ファイルがないか、読み取りが許可されていません。",
       "ファイルがないか読み取りが許可されていません"},
      {CannotSave, write, "「a.png」を保存できませんでした。", "書き込めません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(fileFailureLine(c.kind, c.action, "a.png"), c.line);
    EXPECT_EQ(fileFailureReason(c.kind), c.reason);
  }
}

// The file functions raise FileError with the system's reason and their
// messages as ever; /dev/full fails every write with ENOSPC.
TEST(FileFailureKind, OfTheFileFunctionsErrors) {
  // Declared before the table because the lambdas there refer to the folder and to the missing
  // path, and both must still exist when they run.
  test::TemporaryFolder folder;
  const std::string missing = folder.file("missing.png");
  // The full disk is tried with 10 bytes and with 1 MiB: a buffered writer would meet the first
  // error when flushing and the second during the write itself, and both have to be reported
  // alike.
  const struct {
    const char* name;
    std::function<void()> run;
    FileAction action;
    // Built at run time, since the temporary folder's path is part of the text.
    std::string message;
    // For the folder this is EISDIR. Linux lets a folder be opened for reading and fails on the
    // first read, yet the message expected is the one for a file that cannot be opened.
    int errorNumber;
    FileFailureKind kind;
  } cases[] = {
      {"a full disk", [] { writeFileBytes("/dev/full", std::vector<std::uint8_t>(10, 7)); },
       FileAction::Writing, "ファイル /dev/full に書き込めません", ENOSPC,
       FileFailureKind::DiskFull},
      {"a full disk, a large write",
       [] { writeFileBytes("/dev/full", std::vector<std::uint8_t>(1 << 20, 7)); },
       FileAction::Writing, "ファイル /dev/full に書き込めません", ENOSPC,
       FileFailureKind::DiskFull},
      {"a missing file", [&] { readFileBytes(missing); }, FileAction::Reading,
       "ファイル " + missing + " を開けません", ENOENT, FileFailureKind::CannotOpen},
      {"a missing file as a block", [&] { readFileBlock(missing); }, FileAction::Reading,
       "ファイル " + missing + " を開けません", ENOENT, FileFailureKind::CannotOpen},
      {"a folder", [&] { readFileBytes(folder.path().string()); }, FileAction::Reading,
       "ファイル " + folder.path().string() + " を開けません", EISDIR, FileFailureKind::CannotOpen},
      {"a missing folder to write in", [&] { writeFileBytes(folder.file("no/a.png"), {}); },
       FileAction::Writing, "ファイル " + folder.file("no/a.png") + " を開けません", ENOENT,
       FileFailureKind::CannotSave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      ADD_FAILURE() << "nothing raised";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      // Later system calls can overwrite errno, so the number has to be taken at the failure
      // itself.
      EXPECT_EQ(error.errorNumber(), c.errorNumber);
      EXPECT_EQ(fileFailureKindOf(error, c.action), c.kind);
    }
  }
}

}  // namespace
}  // namespace pixmend
