// Every reader weighs the size a file declares against the pixel limit
// before it takes memory for the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/load_dispatch.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class ReaderPixelLimit : public ::testing::Test {
 protected:
  void TearDown() override { setMaxPixels(kDefaultMaxPixels); }
};

// 35 bytes that declare a 6727 x 65351 screen (439 million pixels) with a
// frame of no size of its own, which takes the screen's.
std::vector<std::uint8_t> screenBomb() {
  return {'G', 'I', 'F',  '8', '9', 'a', 0x47, 0x1A, 0x47, 0xFF, 0x80, 0, 0,  // screen
          0,   0,   0,    255, 255, 255,                                      // colours
          ',', 0,   0,    0,   0,   0,   0,    0,    0,    0,                 // frame 0 x 0
          2,   2,   0x2C, 0,   0,                                             // clear, end
          ';'};
}

TEST_F(ReaderPixelLimit, EachReaderOpensAtTheLimitAndRefusesOnePixelBelowIt) {
  const struct {
    const char* file;
    std::uint64_t pixels;  // as the file declares them
  } cases[] = {
      {"bmp/bmpsuite/g/pal8.bmp", 127 * 64},  {"bmp/bmpsuite/g/pal8rle.bmp", 127 * 64},
      {"png/pngsuite/basn2c08.png", 32 * 32}, {"jpeg/jpeg-decoder/jpg-size-33x33.jpg", 33 * 33},
      {"gif/giflib/porsche.gif", 320 * 200},  {"mag/pymag/pymag_256c_224x152.mag", 224 * 152},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::testDataPath(c.file);
    Bitmap image;
    setMaxPixels(c.pixels);
    ASSERT_NO_THROW(readImage(path, image));
    EXPECT_EQ(static_cast<std::uint64_t>(image.width()) * image.height(), c.pixels);
    setMaxPixels(c.pixels - 1);
    try {
      readImage(path, image);
      ADD_FAILURE() << "read above the limit";
    } catch (const OutOfMemoryError& e) {
      EXPECT_STREQ(e.what(), kOutOfMemoryMessage);
    }
  }
}

TEST_F(ReaderPixelLimit, GifScreenCountsAndIsRefusedAtOnce) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("bomb.gif");
  writeFileBytes(path, screenBomb());
  const auto start = std::chrono::steady_clock::now();
  Bitmap image;
  EXPECT_THROW(readImage(path, image), OutOfMemoryError);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Refused from the header: a canvas of this size took seconds to make.
  EXPECT_LT(elapsed, std::chrono::seconds(1));

  // A frame of 1 x 1 on a screen one pixel above the limit is refused too.
  setMaxPixels(99);
  std::vector<std::uint8_t> small = screenBomb();
  small[6] = 10, small[7] = 0, small[8] = 10, small[9] = 0;  // 10 x 10 screen
  small[24] = 1, small[26] = 1;                              // 1 x 1 frame
  writeFileBytes(path, small);
  EXPECT_THROW(readImage(path, image), OutOfMemoryError);
  setMaxPixels(100);
  ASSERT_NO_THROW(readImage(path, image));
  EXPECT_EQ(image.width(), 10);
  EXPECT_EQ(image.height(), 10);
}

}  // namespace
}  // namespace pixmend
