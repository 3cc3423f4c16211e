/*
 * Checks the table of labelled rows made for a picture and its file, together with the location
 * and map address that go with it. The first tests call informationOf directly with a path and a
 * picture, using made-up metadata and files whose size alone matters. The last one asks a
 * workspace instead, which supplies the path and the original of its current document. Rows that
 * have nothing to tell are left out, so the index of a row depends on which earlier rows are
 * present.
 */
#include "workspace/image_information.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "colour/colour_profile.h"
#include "core/canvas.h"
#include "formats/bmp/bmp_writer.h"
#include "support/colour_support.h"
#include "support/exif_support.h"
#include "support/quiet_host.h"
#include "support/test_support.h"
#include "workspace/workspace.h"

namespace pixmend {

// GoogleTest finds this through argument-dependent lookup, so it stands in the row's own namespace
// and not in the unnamed one below. Failed comparisons then print the key, label and value.
void PrintTo(const InformationRow& row, std::ostream* out) {
  *out << "{" << row.key << ", " << row.label << ", " << row.value << "}";
}

namespace {

Bitmap picture(int width, int height, PixelFormat format = PixelFormat::Format24Bit) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  // The fill is drawn at 24 bits and the conversion comes last, so a palette format is made from
  // finished pixels.
  bitmap.canvas().fillRect(Rect{0, 0, width, height}, makeColour(90, 140, 200));
  bitmap.setPixelFormat(format);
  return bitmap;
}

Bitmap tagged(Bitmap bitmap, std::vector<std::uint8_t> profile, std::vector<std::uint8_t> exif) {
  bitmap.setMetadata(shareMetadata({std::move(profile), std::move(exif), {}}));
  return bitmap;
}

// A sparse file of that many bytes: no disk is spent on the size.
void makeFile(const std::string& path, std::uintmax_t bytes) {
  // resize_file needs an existing file, so an empty one is created and closed first.
  std::ofstream{path}.close();
  std::filesystem::resize_file(path, bytes);
}

std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

TEST(ImageInformation, ATaggedPhotoShowsItsFileProfileCameraAndPlace) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("photo.jpg");
  makeFile(path, 2512345);
  // 2,512,345 bytes are 2.3959 MB at 1,048,576 bytes each; the row shows 2.39 where rounding would
  // give 2.40.
  const ImageInformation information = informationOf(
      path, tagged(picture(60, 40), test::adobeRgbProfile(), test::cameraExif().tiff()));
  const std::vector<InformationRow> expected = {
      {"path", "ファイル", absolutePath(path)},
      {"file-size", "ファイルサイズ", "2.39 MB (2,512,345 バイト)"},
      {"dimensions", "画像サイズ", "60 x 40 ピクセル (24bit)"},
      {"colour-profile", "カラープロファイル", "Compatible with Adobe RGB (1998)"},
      {"date-taken", "撮影日時", "2024-05-01 10:20:30+09:00"},
      {"make", "メーカー", "Fernwick"},
      {"model", "機種", "FW-1 Mark II"},
      {"lens", "レンズ", "Fernwick 50mm F1.8"},
      {"exposure-time", "露出時間", "1/250 s"},
      {"aperture", "絞り値", "f/2.8"},
      {"iso", "ISO 感度", "400"},
      {"focal-length", "焦点距離", "50 mm"},
      {"location", "位置情報", "35.681236, 139.767125"},
  };
  // Comparing the whole vector also fixes the order of the rows and proves that no further row
  // appears.
  EXPECT_EQ(information.rows, expected);
  ASSERT_TRUE(information.location);
  // The tolerance is half a unit of the sixth decimal, the last place shown in the row and the map
  // address.
  EXPECT_NEAR(information.location->latitude, 35.681236, 5e-7);
  EXPECT_NEAR(information.location->longitude, 139.767125, 5e-7);
  EXPECT_EQ(information.mapAddress,
            "https://www.openstreetmap.org/?mlat=35.681236&mlon=139.767125"
            "#map=16/35.681236/139.767125");
}

TEST(ImageInformation, UntaggedPicturesShowAsSrgbWithoutPhotoFields) {
  const std::vector<std::uint8_t> unnamed =
      makeRgbProfile(kDisplayP3Primaries, {TransferCurve::Kind::Srgb}, "");
  std::vector<std::uint8_t> damaged = test::adobeRgbProfile();
  // The first 200 bytes hold the 128-byte header of the profile but lose most of what follows, so
  // it cannot be read as a profile. It must then be reported just like a picture without one.
  damaged.resize(200);
  const struct {
    const char* what;
    Bitmap picture;
    const char* profile;
  } cases[] = {
      {"no metadata", picture(8, 6, PixelFormat::Format8Bit), "sRGB (プロファイルの埋め込みなし)"},
      {"a damaged profile and EXIF block",
       tagged(picture(8, 6, PixelFormat::Format8Bit), damaged, {'I', 'I', 42, 0, 8, 0}),
       "sRGB (プロファイルの埋め込みなし)"},
      {"a profile without a name", tagged(picture(8, 6, PixelFormat::Format8Bit), unnamed, {}),
       "名前のないプロファイル"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With no file, there is neither path nor size.
    const ImageInformation information = informationOf("", c.picture);
    const std::vector<InformationRow> expected = {
        {"dimensions", "画像サイズ", "8 x 6 ピクセル (8bit)"},
        {"colour-profile", "カラープロファイル", c.profile},
    };
    // Broken EXIF data adds no row at all, not even an empty one, and gives no location or
    // address.
    EXPECT_EQ(information.rows, expected);
    EXPECT_FALSE(information.location);
    EXPECT_EQ(information.mapAddress, "");
  }
}

TEST(ImageInformation, FileSizesInThreeFiguresCutNotRounded) {
  test::TemporaryFolder folder;
  // The unit moves up at 1,000, not at 1,024, which keeps the number within three figures: 1,000
  // bytes are 0.976 KB and show as 0.97. Cutting matters at the other end, where 1,023,999 bytes
  // are 999.999 KB; rounded, they would read 1000 KB.
  const struct {
    std::uintmax_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 バイト"},
      {999, "999 バイト"},
      {1000, "0.97 KB (1,000 バイト)"},
      {1536, "1.50 KB (1,536 バイト)"},
      {1023999, "999 KB (1,023,999 バイト)"},
      {10485760, "10.0 MB (10,485,760 バイト)"},
      {std::uintmax_t{5} << 40, "5.00 TB (5,497,558,138,880 バイト)"},
  };
  const std::string path = folder.file("sized.bmp");
  for (const auto& c : cases) {
    makeFile(path, c.bytes);
    const std::vector<InformationRow> rows = informationOf(path, picture(1, 1)).rows;
    // The row at index 1 is read next, so a missing size row has to stop the test here.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], (InformationRow{"file-size", "ファイルサイズ", c.text}));
  }
  // A file that has gone since it was read has no size row.
  std::filesystem::remove(path);
  // The path row stays at index 0, and the dimensions move up into the place of the size.
  EXPECT_EQ(informationOf(path, picture(1, 1)).rows[1].key, "dimensions");
}

TEST(ImageInformation, TheWorkspaceTellsAboutTheCurrentDocument) {
  test::TemporaryFolder folder;
  test::QuietHost host;
  Workspace workspace(host);
  workspace.setPreviewSize(100, 100);
  // Without a document the result is an empty optional, not a table without rows.
  EXPECT_FALSE(workspace.imageInformation());
  const std::string path = folder.file("plain.bmp");
  writeBmpFile(picture(30, 20), path);
  workspace.openFiles({path}, false);
  // A document read from a file: its path and size, and its original's size.
  std::optional<ImageInformation> information = workspace.imageInformation();
  ASSERT_TRUE(information);
  ASSERT_EQ(information->rows.size(), 4u);
  EXPECT_EQ(information->rows[0].value, absolutePath(path));
  // The size follows from the BMP layout: 54 bytes of headers, then 20 rows of 90 bytes padded to
  // 92, which makes 54 + 1,840 = 1,894. Divided by 1,024 that is 1.849, cut to 1.84 in the row.
  ASSERT_EQ(std::filesystem::file_size(path), 1894u);
  EXPECT_EQ(information->rows[1].value, "1.84 KB (1,894 バイト)");
  EXPECT_EQ(information->rows[2].value, "30 x 20 ピクセル (24bit)");
  EXPECT_FALSE(information->location);
  // A tagged picture made current: no file, its camera and place.
  workspace.addDocument("photo", tagged(picture(200, 100), {}, test::cameraExif().tiff()));
  information = workspace.imageInformation();
  ASSERT_TRUE(information);
  // The picture is larger than the 100 x 100 preview, so this value shows that the row describes
  // the original and not the fitted view.
  EXPECT_EQ(information->rows[0].value, "200 x 100 ピクセル (24bit)");
  // With no path or size row, index 3 is the maker, after dimensions, profile and date.
  EXPECT_EQ(information->rows[3].value, "Fernwick");
  EXPECT_TRUE(information->location);
  // Two documents were added, so two closes are needed to get back to having none.
  workspace.closeCurrentDocument();
  workspace.closeCurrentDocument();
  EXPECT_FALSE(workspace.imageInformation());
}

}  // namespace
}  // namespace pixmend
