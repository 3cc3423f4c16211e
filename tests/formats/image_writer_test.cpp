#include "formats/image_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_failure.h"
#include "formats/image_formats.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Every writer reports a full disk (/dev/full fails each write with ENOSPC)
// as a FileError carrying the reason, its message unchanged, so the user is
// told the disk is full.
TEST(ImageWriter, EveryWriterReportsAFullDisk) {
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 64 * 48; ++i) pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u));
  const Bitmap picture = test::makeBitmap(PixelFormat::Format24Bit, 64, 48, pixels);
  int writers = 0;
  for (const ImageFormat& format : imageFormats()) {
    if (format.write == nullptr) continue;
    ++writers;
    SCOPED_TRACE(std::string(format.name()));
    try {
      writeImage(picture, "/dev/full", format.type);
      ADD_FAILURE() << "nothing raised";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), "ファイル /dev/full に書き込めません");
      EXPECT_EQ(error.errorNumber(), ENOSPC);
      EXPECT_EQ(fileFailureKindOf(error, FileAction::Writing), FileFailureKind::DiskFull);
    }
  }
  EXPECT_GT(writers, 0);
}

}  // namespace
}  // namespace pixmend
