/*
 * Checks how a path's extension selects an image type and what readImage does with the result: a
 * known type goes to its reader, an unknown one leaves the bitmap empty without an error, and a
 * reader's error reaches the caller.
 */
#include "formats/load_dispatch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/error.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

TEST(ImageTypeOf, ExtensionIsFoundAnywhereInTheTable) {
  // The older types match by the start of the extension, in either case: .j and .jp give JPEG, and
  // a bare dot gives BMP. The match includes the dot, so .e is unknown although jpeg contains an
  // e. Only the last dot of the file name counts, not one in a folder's name.
  const std::pair<const char*, ImageType> cases[] = {
      {"a.bmp", kImageBmp},
      {"PHOTO.JPEG", kImageJpeg},
      {"photo.jpe", kImageJpeg},
      {"x.jpg", kImageJpeg},
      {"a.jp", kImageJpeg},
      {"a.j", kImageJpeg},
      {"a.png", kImagePng},
      {"a.Pn", kImagePng},
      {"a.mag", kImageMag},
      {"a.ma", kImageMag},
      {"photo.gif", kImageGif},
      {"a.gi", kImageGif},
      {"a.b", kImageBmp},
      {"a.", kImageBmp},
      {"photo.psd", kImageUnknown},
      {"noextension", kImageUnknown},
      {"/dir.png/file", kImageUnknown},
      {"a.pngx", kImageUnknown},
      {"a.g.mag", kImageMag},
      {"a.bmp.jpg", kImageJpeg},
      {"a.pg", kImageUnknown},
      {"a.JP", kImageJpeg},
      {"a.B", kImageBmp},
      {"name.", kImageBmp},
      {"/d/..", kImageBmp},
      {"a.gif.", kImageBmp},
      {".png", kImagePng},
      {"a.e", kImageUnknown},
      {"a.jpeg2", kImageUnknown},
      {"a.GIF", kImageGif},
      // The types added later match their extensions whole, after the
      // lookup text has been searched.
      {"photo.webp", kImageWebp},
      {"photo.TIF", kImageTiff},
      {"photo.tiff", kImageTiff},
      {"photo.heic", kImageHeif},
      {"photo.HEIF", kImageHeif},
      {"photo.hif", kImageHeif},
      {"PHOTO.HIF", kImageHeif},
      {"a.hi", kImageUnknown},
      {"photo.avif", kImageAvif},
      {"a.w", kImageUnknown},
      {"a.web", kImageUnknown},
      {"a.ti", kImageUnknown},
      {"a.tiffx", kImageUnknown},
      {"header.h", kImageUnknown},
      {"a.heic.bak", kImageUnknown},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(imageTypeOf(path), type) << path;
}

TEST(ReadImage, BmpIsReadAndUnknownTypesStayEmpty) {
  Bitmap b;
  readImage(test::testDataPath("bmp/bmpsuite/g/pal8.bmp"), b);
  EXPECT_EQ(b.width(), 127);
  EXPECT_EQ(b.pixelFormat(), PixelFormat::Format8Bit);

  test::TemporaryFolder folder;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before readImage opens it.
  std::ofstream(folder.file("photo.psd")) << "8BPS";
  Bitmap unknown;
  readImage(folder.file("photo.psd"), unknown);
  EXPECT_TRUE(unknown.isEmpty());
}

TEST(ReadImage, ReaderErrorsReachTheCaller) {
  test::TemporaryFolder folder;
  std::ofstream(folder.file("broken.BMP")) << "not a bitmap";
  Bitmap b;
  try {
    readImage(folder.file("broken.BMP"), b);
    // Unlike FAIL, ADD_FAILURE does not leave the test, so the check on the bitmap below still
    // runs.
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kInvalidBitmapMessage);
  }
  EXPECT_TRUE(b.isEmpty());
}

}  // namespace
}  // namespace pixmend
