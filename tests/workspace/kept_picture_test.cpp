/*
 * Checks handles to a picture whose pixels can be let go and fetched again when asked for. What
 * release() does depends on the source: an unchanged file is read again later, while a picture
 * without a usable file stays in memory in compressed form. The parameterised tests change the
 * file either after or before the release, which decides whether the picture is lost or kept.
 */
#include "workspace/kept_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "formats/png/png_encoder.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// picture written to path and read back through a stamped handle.
KeptPicture keptFromFile(const Bitmap& picture, const std::string& path) {
  writePngFile(picture, path);
  // The stamp is taken after the write, so it describes the finished file and a later change can
  // be told from it.
  std::optional<FileStamp> stamp = stampOf(path, true);
  EXPECT_TRUE(stamp.has_value());
  return KeptPicture(picture, *stamp);
}

TEST(KeptPicture, APictureFromAnUnchangedFileIsLetGoAndReadAgain) {
  test::TemporaryFolder folder;
  const Bitmap picture = test::randomPicture(37, 21, 1);
  KeptPicture kept = keptFromFile(picture, folder.file("a.png"));
  const KeptPicture handle = kept;
  kept.release();
  EXPECT_FALSE(handle.isResident());  // one picture, whichever handle releases it
  // The file can give the pixels back, so no compressed copy is held.
  EXPECT_EQ(kept.compressedBytes(), 0u);
  EXPECT_EQ(kept.width(), 37);  // the shape stays known without the pixels
  EXPECT_EQ(kept.pixelFormat(), PixelFormat::Format24Bit);
  // Asking for the picture reads the file and leaves the pixels resident again, for both handles.
  EXPECT_EQ(test::rgbPixels(handle.picture()), test::rgbPixels(picture));
  EXPECT_TRUE(kept.isResident());
  EXPECT_NE(kept.file(), nullptr);
}

TEST(KeptPicture, APictureOnlyInMemoryIsKeptCompressedAndComesBackWhole) {
  const Bitmap picture = test::randomPicture(64, 33, 2);
  KeptPicture kept(picture);
  // This handle has no file stamp, so releasing it must compress the pixels instead of dropping
  // them.
  kept.release();
  EXPECT_FALSE(kept.isResident());
  EXPECT_GT(kept.compressedBytes(), 0u);
  EXPECT_EQ(test::rgbPixels(kept.picture()), test::rgbPixels(picture));
  // Forgotten, it is gone for good, and says so.
  kept.forget();
  EXPECT_TRUE(kept.isForgotten());
  EXPECT_EQ(kept.compressedBytes(), 0u);
  EXPECT_THROW(kept.picture(), OriginalUnavailable);
}

// What happens to a released picture's file before it is read again.
struct FileChange {
  const char* name;
  void (*change)(const std::string& path);
};

void rewriteWithAnotherPicture(const std::string& path) {
  const auto time = std::filesystem::last_write_time(path);
  // The new picture has the same 37 x 21 shape, so the size cannot give the change away. The time
  // is set two seconds past the old one, because a quick rewrite could otherwise land on the same
  // timestamp.
  writePngFile(test::randomPicture(37, 21, 99), path);
  std::filesystem::last_write_time(path, time + std::chrono::seconds(2));
}

void remove(const std::string& path) { std::filesystem::remove(path); }

// The contents stay the same and just the time moves, which already counts as a changed file.
void touch(const std::string& path) {
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
}

class KeptPictureFileChange : public ::testing::TestWithParam<FileChange> {};

TEST_P(KeptPictureFileChange, AReleasedPictureWhoseFileChangedIsLostWithAMessageNamingIt) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("a.png");
  KeptPicture kept = keptFromFile(test::randomPicture(37, 21, 3), path);
  kept.release();
  GetParam().change(path);
  // The second ask shows that the loss is lasting: it throws again with the same path in its
  // message, and does not return an empty picture.
  for (int ask = 0; ask < 2; ++ask) {
    try {
      kept.picture();
      ADD_FAILURE() << "read a changed file";
    } catch (const OriginalUnavailable& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(kept.isForgotten());
  // The shape outlives the pixels, even once they are lost.
  EXPECT_EQ(kept.width(), 37);
}

TEST_P(KeptPictureFileChange, APictureWhoseFileChangedBeforeItIsReleasedIsKeptCompressed) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("a.png");
  const Bitmap picture = test::randomPicture(37, 21, 4);
  KeptPicture kept = keptFromFile(picture, path);
  GetParam().change(path);
  // The file is compared with its stamp while the pixels are still in memory. A mismatch drops the
  // file from the handle and compresses the pixels, so nothing is lost.
  kept.release();
  EXPECT_EQ(kept.file(), nullptr);
  EXPECT_GT(kept.compressedBytes(), 0u);
  EXPECT_EQ(test::rgbPixels(kept.picture()), test::rgbPixels(picture));
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptPictureFileChange,
                         ::testing::Values(FileChange{"rewritten", rewriteWithAnotherPicture},
                                           FileChange{"removed", remove},
                                           FileChange{"touched", touch}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pixmend
