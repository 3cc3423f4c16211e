/*
 * Checks that writing, reading and folder creation leave the expected state on disk and report
 * failures as Error. Each test creates its own TemporaryFolder, so counting entries with entriesIn
 * shows leftover files as well as wrong content. Files are made with writeFileBytes and read back
 * with readFileBytes, so the other checks rest on these two.
 */
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/error.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Counts direct entries only, without descending. The {} becomes a default-constructed
// directory_iterator, which is the end iterator.
std::size_t entriesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WriteFileAtomically, ReplacesTheTargetOnSuccess) {
  test::TemporaryFolder folder;
  const std::string target = folder.file("out.bmp");
  writeFileBytes(target, std::vector<std::uint8_t>{1, 2, 3});
  // The callback writes to the path it is handed, not to the target; the byte 9 must still end up
  // under the target's name.
  writeFileAtomically(target, [](const std::string& temporary) {
    writeFileBytes(temporary, std::vector<std::uint8_t>{9});
  });
  EXPECT_EQ(readFileBytes(target), std::vector<std::uint8_t>{9});
  // A single entry means the temporary file is no longer beside the target.
  EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(WriteFileAtomically, FailureKeepsTheOldFileAndLeavesNoTemporary) {
  test::TemporaryFolder folder;
  const std::string target = folder.file("out.bmp");
  writeFileBytes(target, std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_THROW(writeFileAtomically(target,
                                   [](const std::string& temporary) {
                                     // Two bytes are already written when the exception comes, so
                                     // this is a half-finished write and not one that never
                                     // started.
                                     writeFileBytes(temporary, std::vector<std::uint8_t>{7, 7});
                                     throw Error("write failed");
                                   }),
               Error);
  EXPECT_EQ(readFileBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(WriteFileAtomically, MissingFolderIsAnError) {
  test::TemporaryFolder folder;
  EXPECT_THROW(writeFileAtomically(folder.file("none/out.bmp"), [](const std::string&) {}), Error);
}

TEST(CreateFolders, MakesEveryMissingFolderAndNamesOneItCannotMake) {
  test::TemporaryFolder folder;
  const std::string deep = folder.file("a/b/c");
  createFolders(deep);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  createFolders(deep);  // there already: nothing to do
  createFolders(folder.file("a/b/c/"));
  // The trailing slash must not add a second entry next to "c".
  EXPECT_EQ(entriesIn(folder.file("a/b")), 1u);

  // A regular file stands in the way, first as the last part of the path, then as a parent. On
  // Linux, /sys refuses new folders even to root.
  writeFileBytes(folder.file("file"), std::vector<std::uint8_t>{1});
  for (const std::string& path :
       {folder.file("file"), folder.file("file/sub"), std::string("/sys/pixmend-out")}) {
    try {
      createFolders(path);
      ADD_FAILURE() << "made " << path;
    } catch (const Error& error) {
      // The message names the whole path asked for, even where a parent is the obstacle, as with
      // "file/sub".
      EXPECT_EQ(std::string(error.what()), "フォルダ " + path + " を作成できません");
    }
  }
  // The refused calls must not have replaced or emptied the file in the way.
  EXPECT_EQ(readFileBytes(folder.file("file")), std::vector<std::uint8_t>{1});
}

TEST(ReadFileBytes, FoldersAndMissingFilesAreErrors) {
  test::TemporaryFolder folder;
  EXPECT_THROW(readFileBytes(folder.path().string()), Error);
  EXPECT_THROW(readFileBytes(folder.file("missing")), Error);
  EXPECT_THROW(readFileBlock(folder.path().string()), Error);
  EXPECT_THROW(readFileBlock(folder.file("missing")), Error);
}

// The block form gives the same bytes, for an empty file, a small one and one
// large enough for a block of its own.
TEST(ReadFileBlock, HoldsTheWholeFile) {
  test::TemporaryFolder folder;
  for (std::size_t size : {std::size_t{0}, std::size_t{1000}, PixelMemory::kLargePixelBlock + 3}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> bytes = test::randomBytes(size, 4);
    writeFileBytes(folder.file("f"), bytes);
    const PixelMemory block = readFileBlock(folder.file("f"));
    // Must stop the test on a mismatch: std::equal below reads bytes.size() bytes from the block
    // and would run past the end of a shorter one.
    ASSERT_EQ(block.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.data()));
  }
}

}  // namespace
}  // namespace pixmend
