#include "formats/jpeg/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/load_dispatch.h"
#include "metadata/exif_block.h"
#include "support/format_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class ExifOrientationTest : public test::FormatSamplesTest {};

// Where pixel (x, y) of the upright picture comes from in the stored one of
// width w and height h: x' = ax * x + ay * y (+ w - 1 when fromRight), and
// the same for y' with the bottom.
struct Move {
  int value;
  int ax, ay;
  bool fromRight;
  int bx, by;
  bool fromBottom;
};

// Each of the eight values, read as stored and upright through the dispatch,
// on a 24 x 16 picture without symmetry. The upright one is the stored one
// moved exactly, and it is what Pillow's exif_transpose shows.
TEST_F(ExifOrientationTest, EveryValueOpensUpright) {
  const Move moves[] = {
      {1, 1, 0, false, 0, 1, false}, {2, -1, 0, true, 0, 1, false}, {3, -1, 0, true, 0, -1, true},
      {4, 1, 0, false, 0, -1, true}, {5, 0, 1, false, 1, 0, false}, {6, 0, 1, false, -1, 0, true},
      {7, 0, -1, true, -1, 0, true}, {8, 0, -1, true, 1, 0, false},
  };
  for (const Move& move : moves) {
    const std::string path = sample("orientation" + std::to_string(move.value) + ".jpg");
    Bitmap stored, upright;
    readImage(path, stored, {.autoOrient = false});
    readImage(path, upright);
    ASSERT_EQ(stored.width(), 24) << move.value;
    ASSERT_EQ(stored.height(), 16) << move.value;
    const bool sideways = move.value >= 5;
    ASSERT_EQ(upright.width(), sideways ? 16 : 24) << move.value;
    ASSERT_EQ(upright.height(), sideways ? 24 : 16) << move.value;
    EXPECT_EQ(upright.pixelFormat(), stored.pixelFormat()) << move.value;
    int wrong = 0;
    for (int y = 0; y < upright.height(); ++y) {
      for (int x = 0; x < upright.width(); ++x) {
        const int sx = move.ax * x + move.ay * y + (move.fromRight ? stored.width() - 1 : 0);
        const int sy = move.bx * x + move.by * y + (move.fromBottom ? stored.height() - 1 : 0);
        if (upright.pixel(x, y) != stored.pixel(sx, sy)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "orientation " << move.value;

    const test::PillowPicture pillow = test::decodeWithPillow(path, true);
    ASSERT_TRUE(pillow.read) << move.value;
    EXPECT_EQ(pillow.width, upright.width()) << move.value;
    // Both decode with libjpeg-turbo; allow for another build of it.
    EXPECT_LE(test::largestDifference(test::rgbPixels(upright), pillow.rgb), 2) << move.value;
  }
}

// The JPEG writer embeds the EXIF block it is given; a picture turned upright
// is saved with Orientation 1 (as the save command sets it), so it reads back
// as it was shown and not turned again.
TEST_F(ExifOrientationTest, ASavedPictureCarriesNoOrientation) {
  Bitmap upright;
  readImage(sample("orientation6.jpg"), upright);
  ASSERT_NE(upright.metadata(), nullptr);
  auto block = ExifBlock::open(upright.metadata()->exif);
  ASSERT_TRUE(block);
  ExifEntry* orientation = block->entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION);
  ASSERT_NE(orientation, nullptr);
  exif_set_short(orientation->data, block->byteOrder(), 1);
  ImageMetadata metadata = *upright.metadata();
  metadata.exif = block->save();
  upright.setMetadata(shareMetadata(metadata));
  test::TemporaryFolder folder;
  const std::string saved = folder.file("saved.jpg");
  writeJpegFile(upright, saved, 90, false);
  const std::vector<std::uint8_t> bytes = readFileBytes(saved);
  const std::string exif = "Exif";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), exif.begin(), exif.end()), bytes.end());
  Bitmap back;
  readImage(saved, back);
  EXPECT_EQ(back.width(), 16);
  EXPECT_EQ(back.height(), 24);
  ASSERT_NE(back.metadata(), nullptr);
  EXPECT_EQ(back.metadata()->exif, metadata.exif);
}

// An APP1 EXIF block with one entry in its first directory.
std::vector<std::uint8_t> exifBlock(bool bigEndian, std::uint16_t tag, std::uint16_t type,
                                    std::uint16_t value) {
  std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  const auto put16 = [&](unsigned v) {
    const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
    block.insert(block.end(), bigEndian ? std::initializer_list<std::uint8_t>{hi, lo}
                                        : std::initializer_list<std::uint8_t>{lo, hi});
  };
  const auto put32 = [&](unsigned v) {
    if (bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  block.push_back(bigEndian ? 'M' : 'I');
  block.push_back(bigEndian ? 'M' : 'I');
  put16(42);
  put32(8);  // the first directory follows the header
  put16(1);  // one entry
  put16(tag);
  put16(type);
  put32(1);
  put16(value);
  put16(0);
  put32(0);  // no next directory
  return block;
}

TEST(ExifOrientation, ReadsTheTagAndPassesOverAnythingElse) {
  const struct {
    const char* label;
    std::vector<std::uint8_t> block;
    Orientation expected;
  } cases[] = {
      {"little-endian 6", exifBlock(false, 0x0112, 3, 6), Orientation::TurnedLeft},
      {"big-endian 8", exifBlock(true, 0x0112, 3, 8), Orientation::TurnedRight},
      {"big-endian 3", exifBlock(true, 0x0112, 3, 3), Orientation::UpsideDown},
      {"value 9", exifBlock(false, 0x0112, 3, 9), Orientation::Upright},
      {"value 0", exifBlock(false, 0x0112, 3, 0), Orientation::Upright},
      {"not a short", exifBlock(false, 0x0112, 4, 6), Orientation::Upright},
      {"another tag", exifBlock(false, 0x0110, 3, 6), Orientation::Upright},
      {"cut short",
       [] {
         auto b = exifBlock(false, 0x0112, 3, 6);
         b.resize(20);
         return b;
       }(),
       Orientation::Upright},
      {"no header", {'E', 'x', 'i', 'f'}, Orientation::Upright},
      {"empty", {}, Orientation::Upright},
  };
  for (const auto& c : cases) EXPECT_EQ(exifOrientation(c.block), c.expected) << c.label;
}

}  // namespace
}  // namespace pixmend
