/*
 * Checks how a list of failures becomes what the user reads. reportOf turns the list into a
 * headline text and a details string, and a CommandFailure built from the same list has to give
 * back those two strings plus the list itself. The cases mix failures that name a file with one
 * that names none, because the two are worded differently. A second test builds a Failure from a
 * FileError and looks at the kind chosen for it.
 */
#include "workspace/command_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error.h"

namespace pixmend {
namespace {

Failure onFile(const std::string& path, FileAction action, FileFailureKind kind,
               const std::string& message) {
  return {path, action, kind, message};
}

TEST(FailureReport, OneFileIsExplainedManyAreSummedUp) {
  using enum FileFailureKind;
  const FileAction read = FileAction::Reading;
  const FileAction write = FileAction::Writing;
  const Failure cut = onFile("/p/cut.png", read, Damaged, "unexpected end");
  const Failure large = onFile("/p/large.jpg", read, OutOfMemory, "メモリが不足しています");
  const Failure larger = onFile("/p/larger.jpg", read, OutOfMemory, "メモリが不足しています");
  // The two messages differ, yet the summary expected for this pair names a single cause, so the
  // cause has to come from the kind and not from comparing messages.
  const Failure full = onFile("/q/a.png", write, DiskFull, "ファイル /q/a.png に書き込めません");
  const Failure fuller = onFile("/q/b.png", write, DiskFull, "ファイル /q/b.png に書き込めません");
  // It has no path, so it is expected to add nothing to the details. Its line break has to
  // survive, as the expected text is the message itself.
  const Failure engine =
      plainFailure("対象の画像サイズが大きすぎます。\r\n申し訳ありませんが縮小できません。");
  const struct {
    const char* name;
    std::vector<Failure> failures;
    std::string text;
    std::string details;
  } cases[] = {
      {"an engine failure: its message alone", {engine}, engine.message, ""},
      {"the same engine failure again: once", {engine, engine}, engine.message, ""},
      {"one file: the line above its message",
       {cut},
       "「cut.png」は壊れているか、途中で切れています。\nunexpected end",
       "/p/cut.png: unexpected end"},
      {"several files, one cause",
       {large, larger},
       "2 個のファイルを開けませんでした（メモリが不足しています）",
       "/p/large.jpg: メモリが不足しています\n/p/larger.jpg: メモリが不足しています"},
      {"several files, several causes",
       {cut, large},
       "2 個のファイルを開けませんでした",
       "/p/cut.png: unexpected end\n/p/large.jpg: メモリが不足しています"},
      // A message that names its file already is not prefixed with it again.
      {"files that were saved",
       {full, fuller},
       "2 個のファイルを保存できませんでした（ディスクがいっぱいです）",
       "ファイル /q/a.png に書き込めません\nファイル /q/b.png に書き込めません"},
      {"a file and an engine failure",
       {large, engine},
       "メモリが不足しているため「large.jpg」を開けませんでした。\nメモリが不足しています\n" +
           engine.message,
       "/p/large.jpg: メモリが不足しています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FailureReport report = reportOf(c.failures);
    EXPECT_EQ(report.text, c.text);
    EXPECT_EQ(report.details, c.details);
    // The error a command raises carries the same report and every failure.
    const CommandFailure raised(c.failures);
    EXPECT_EQ(std::string(raised.what()), c.text);
    EXPECT_EQ(raised.details(), c.details);
    // The list is kept as it was passed: the repeated engine failure is told once in the text but
    // still counts as 2 here.
    EXPECT_EQ(raised.failures().size(), c.failures.size());
  }
}

// The error number picks the kind, here ENOSPC giving DiskFull, while the message stays exactly
// what the error was made with.
TEST(FailureReport, AFileFailureIsToldByTheErrorsType) {
  const Failure failure =
      fileFailure("/d/x.png", FileAction::Writing, FileError("cannot write", ENOSPC));
  EXPECT_EQ(failure.path, "/d/x.png");
  EXPECT_EQ(failure.action, FileAction::Writing);
  EXPECT_EQ(failure.kind, FileFailureKind::DiskFull);
  EXPECT_EQ(failure.message, "cannot write");
}

}  // namespace
}  // namespace pixmend
