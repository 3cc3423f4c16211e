// What a file name means: its extension and caption, the type it is read as
// and the type it is written as. Reading keeps its old loose rule (a prefix
// of a known extension matches) because stored names rely on it; writing
// takes an extension only whole, so no file is written under a name that
// merely reads as its type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_utilities.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"

namespace pixmend {
namespace {

TEST(FileNameRules, EachNameHasOneExtensionAReadTypeAndAWriteTypeOrNone) {
  // kImageUnknown as the written type: the name chooses no writer.
  const struct {
    const char* path;
    const char* extension;
    const char* caption;
    ImageType read;
    ImageType written;
  } cases[] = {
      // The nine types by their own extensions, in any case.
      {"/d/photo.png", ".png", "photo", kImagePng, kImagePng},
      {"PHOTO.JPEG", ".JPEG", "PHOTO", kImageJpeg, kImageJpeg},
      {"photo.jpe", ".jpe", "photo", kImageJpeg, kImageJpeg},
      {"photo.Jpg", ".Jpg", "photo", kImageJpeg, kImageJpeg},
      {"scan.bmp", ".bmp", "scan", kImageBmp, kImageBmp},
      {"scan.MAG", ".MAG", "scan", kImageMag, kImageUnknown},
      {"anim.GIF", ".GIF", "anim", kImageGif, kImageGif},
      {"a.webp", ".webp", "a", kImageWebp, kImageWebp},
      {"a.WebP", ".WebP", "a", kImageWebp, kImageWebp},
      {"fax.tif", ".tif", "fax", kImageTiff, kImageUnknown},
      {"fax.TIFF", ".TIFF", "fax", kImageTiff, kImageUnknown},
      {"img.heic", ".heic", "img", kImageHeif, kImageUnknown},
      {"img.heif", ".heif", "img", kImageHeif, kImageUnknown},
      {"IMG_0001.HIF", ".HIF", "IMG_0001", kImageHeif, kImageUnknown},
      {"img.avif", ".avif", "img", kImageAvif, kImageUnknown},
      // Prefixes of the first five types' extensions read, and never write.
      {"out.b", ".b", "out", kImageBmp, kImageUnknown},
      {"out.jp", ".jp", "out", kImageJpeg, kImageUnknown},
      {"out.JP", ".JP", "out", kImageJpeg, kImageUnknown},
      {"out.j", ".j", "out", kImageJpeg, kImageUnknown},
      {"out.pn", ".pn", "out", kImagePng, kImageUnknown},
      {"out.ma", ".ma", "out", kImageMag, kImageUnknown},
      {"out.gi", ".gi", "out", kImageGif, kImageUnknown},
      {"out.", ".", "out", kImageBmp, kImageUnknown},
      // The later types match whole, for reading too.
      {"out.web", ".web", "out", kImageUnknown, kImageUnknown},
      {"out.ti", ".ti", "out", kImageUnknown, kImageUnknown},
      {"out.hi", ".hi", "out", kImageUnknown, kImageUnknown},
      {"out.jpeg2", ".jpeg2", "out", kImageUnknown, kImageUnknown},
      {"out.pngx", ".pngx", "out", kImageUnknown, kImageUnknown},
      // Only the last extension counts.
      {"photo.2.jpeg", ".jpeg", "photo.2", kImageJpeg, kImageJpeg},
      {"a.bmp.jpg", ".jpg", "a.bmp", kImageJpeg, kImageJpeg},
      {"a.png.bak", ".bak", "a.png", kImageUnknown, kImageUnknown},
      // Dots in folders are no extensions.
      {"/pics.png/photo", "", "photo", kImageUnknown, kImageUnknown},
      {"/d.x/a.gif", ".gif", "a", kImageGif, kImageGif},
      {"no_extension", "", "no_extension", kImageUnknown, kImageUnknown},
      // A name that is only an extension is all extension.
      {"/d/.png", ".png", "", kImagePng, kImagePng},
      {"/d/.hidden", ".hidden", "", kImageUnknown, kImageUnknown},
      {"/d/..", ".", ".", kImageBmp, kImageUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(extensionOf(c.path), c.extension);
    EXPECT_EQ(baseNameOf(c.path), c.caption);
    EXPECT_EQ(imageTypeOf(c.path), c.read);
    const ImageFormat* written = writeFormatOf(c.path);
    EXPECT_EQ(written == nullptr ? kImageUnknown : written->type, c.written);
  }
}

// A name chooses a writer exactly when its extension is one of the writers'.
TEST(FileNameRules, TheExtensionsThatWriteAreThoseOfTheTypesWithAWriter) {
  const std::vector<std::string_view> writable = writableExtensions();
  for (const ImageFormat& format : imageFormats()) {
    for (std::string_view extension : format.extensions) {
      const bool listed = std::ranges::find(writable, extension) != writable.end();
      EXPECT_EQ(listed, format.write != nullptr) << extension;
      const ImageFormat* written = writeFormatOf("out" + std::string(extension));
      EXPECT_EQ(written, format.write != nullptr ? &format : nullptr) << extension;
    }
  }
}

}  // namespace
}  // namespace pixmend
