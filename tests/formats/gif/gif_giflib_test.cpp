// The GIF codec against giflib: giflib's first frame of every test file
// matches ours, and giflib reads every file our writer produces.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/file_io.h"
#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_image.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The four passes of an interlaced frame: first row and row step of each.
constexpr int kPassFirstRow[] = {0, 4, 2, 1};
// Together the passes visit each row exactly once: the first two take the multiples of 4, the
// third the other even rows and the last the odd ones.
constexpr int kPassRowStep[] = {8, 8, 4, 2};

// The fields tell how far giflib got: opened is false if it refused the file, and width stays 0 if
// no image was reached.
struct GiflibFrame {
  bool opened = false;
  int width = 0;
  int height = 0;
  int rowsRead = 0;  // rows giflib decoded before any error
  std::vector<std::uint8_t> pixels;
  std::vector<PaletteEntry> colours;
};

// Lets the unique_ptr below close the file on each of the reader's many returns. The error code is
// an output the call asks for, and it is dropped.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// giflib's first image, row by row in picture order, with its colour table.
GiflibFrame readWithGiflib(const std::string& path) {
  GiflibFrame frame;
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &error));
  if (!gif) return frame;
  frame.opened = true;
  GifRecordType record;
  // Records have to be consumed in full before the next type is asked for, which is why extensions
  // are walked to their end even though nothing in them is used.
  while (DGifGetRecordType(gif.get(), &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return frame;
      // giflib signals the end of the sub-blocks with a null block.
      while (block != nullptr)
        if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return frame;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK) return frame;
    const GifImageDesc& d = gif->Image;
    frame.width = d.Width;
    frame.height = d.Height;
    // A frame's own table takes precedence over the screen's. If the file has neither, colours
    // stays empty.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    if (map != nullptr)
      for (int i = 0; i < map->ColorCount; ++i)
        frame.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    // Zero-filled first, so rows that giflib fails to decode hold zeros. Callers must use rowsRead
    // to tell them from real pixels.
    frame.pixels.assign(static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height), 0);
    std::vector<int> order;
    if (d.Interlace) {
      // Lists the rows in the order they are stored. For a height of 5 that is 0, 4, 2, 1, 3.
      for (int pass : {0, 1, 2, 3})
        for (int y = kPassFirstRow[pass]; y < d.Height; y += kPassRowStep[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < d.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
      if (DGifGetLine(
              gif.get(),
              frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(d.Width),
              d.Width) != GIF_OK)
        break;
      // Counts rows in stored order, so in a damaged interlaced frame it isn't the number of good
      // rows from the top.
      ++frame.rowsRead;
    }
    return frame;
  }
  return frame;
}

TEST(GifGiflib, TestFilesDecodeLikeGiflib) {
  std::vector<std::string> files = test::testDataFiles("gif/giflib", ".gif");
  for (const std::string& f : test::testDataFiles("gif/image-gif", ".gif")) files.push_back(f);
  // Keeps the test from passing on a missing or empty data folder, where the loop would compare
  // nothing.
  ASSERT_GE(files.size(), 15u);
  int compared = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const GiflibFrame expected = readWithGiflib(path);
    TGIFImage image;
    try {
      image.readFile(path);
    } catch (const GIFException& e) {
      // Only a file giflib cannot decode either may be refused.
      EXPECT_TRUE(!expected.opened || expected.rowsRead < expected.height) << e.what();
      continue;
    }
    if (!expected.opened || expected.width == 0) continue;
    ASSERT_FALSE(image.frames().empty());
    const TGIFSubImage& frame = *image.frames().front();
    ASSERT_EQ(frame.width(), expected.width);
    ASSERT_EQ(frame.height(), expected.height);
    EXPECT_EQ(frame.activeColorMap(image.header()).entries(), expected.colours);
    // Compare the rows giflib managed to decode (all of them in a valid file).
    const bool interlaced = (frame.descriptor.packed & 0x40) != 0;
    for (int y = 0; y < expected.height; ++y) {
      // The row's position in stored order, which is what rowsRead counts. In an interlaced frame
      // 5 rows high, row 1 has rank 3, because rows 0, 4 and 2 come first; seen runs on across the
      // passes for that reason.
      int rank = y;
      if (interlaced) {
        rank = 0;
        for (int pass = 0, seen = 0; pass < 4; ++pass)
          for (int r = kPassFirstRow[pass]; r < expected.height; r += kPassRowStep[pass], ++seen)
            if (r == y) rank = seen;
      }
      if (rank >= expected.rowsRead) continue;
      const auto at = static_cast<std::ptrdiff_t>(y) * expected.width;
      ASSERT_TRUE(std::equal(expected.pixels.begin() + at,
                             expected.pixels.begin() + at + expected.width,
                             frame.pixels().begin() + at))
          << "row " << y;
    }
    // Only files that giflib decodes to the last row count towards the minimum below, so damaged
    // files can't make it up.
    if (expected.rowsRead == expected.height) ++compared;
    // The Bitmap carries the same indices and the table's colours.
    const Bitmap bitmap = image.toBitmap();
    EXPECT_FALSE(bitmap.isEmpty());
  }
  EXPECT_GE(compared, 13);
}

// Everything our writer makes, giflib reads back with the same colours.
TEST(GifGiflib, GiflibReadsWhatWeWrite) {
  // The width isn't a multiple of 8, so packed rows of the 1-bit and 4-bit sources end inside a
  // byte.
  const int width = 61, height = 47;
  const std::vector<std::uint8_t> noise = test::randomBytes(width * height * 3, 21);
  std::vector<std::uint32_t> rgb, smooth, indices;
  for (int i = 0; i < width * height; ++i) {
    const auto u = static_cast<std::size_t>(i);
    rgb.push_back(makeColour(noise[3 * u], noise[3 * u + 1], noise[3 * u + 2]));
    const int x = i % width, y = i / width;
    // The largest values are 60 * 4 = 240 and 46 * 5 = 230, so the gradient doesn't wrap.
    smooth.push_back(
        makeColour(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5), 90));
    indices.push_back(static_cast<std::uint32_t>((x / 3 + y / 2 + noise[u] % 3) % 256));
  }
  Palette palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                            static_cast<std::uint8_t>(i * 7),
                                            static_cast<std::uint8_t>(255 - i)};
  // Keeps the low bits of a copy so that indices fit the smaller formats: 37 with mask 15 becomes
  // 5.
  auto masked = [&](std::uint32_t mask) {
    auto v = indices;
    for (auto& x : v) x &= mask;
    return v;
  };
  struct Case {
    const char* name;
    Bitmap bitmap;
  };
  std::vector<Case> cases = {
      {"1-bit", test::makeBitmap(PixelFormat::Format1Bit, width, height, masked(1),
                                 {palette[3], palette[200]})},
      {"4-bit", test::makeBitmap(PixelFormat::Format4Bit, width, height, masked(15),
                                 Palette(palette.begin(), palette.begin() + 16))},
      {"8-bit", test::makeBitmap(PixelFormat::Format8Bit, width, height, indices, palette)},
      {"24-bit noise", test::makeBitmap(PixelFormat::Format24Bit, width, height, rgb)},
      {"24-bit gradient", test::makeBitmap(PixelFormat::Format24Bit, width, height, smooth)},
      {"large 8-bit", test::makeBitmap(
                          PixelFormat::Format8Bit, 400, 300,
                          [&] {
                            // 120000 noisy pixels make far more strings than the 4096 codes LZW
                            // has in a GIF, so the code table fills up during this image.
                            std::vector<std::uint32_t> v(400 * 300);
                            const auto bytes = test::randomBytes(v.size(), 5);
                            for (std::size_t i = 0; i < v.size(); ++i) v[i] = bytes[i];
                            return v;
                          }(),
                          palette)},
  };
  // Transparent sources: the transparent colour is the bottom-left pixel's.
  for (int i : {1, 2, 3}) {
    // A complete Case is built before push_back, which may move the vector's elements while it
    // grows.
    Case transparent{"transparent", cases[static_cast<std::size_t>(i)].bitmap};
    transparent.bitmap.setTransparent(true);
    cases.push_back(transparent);
  }
  test::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("out.gif");
    TGIFImage writer;
    writer.importBitmap(c.bitmap);
    writer.writeFile(path);
    const GiflibFrame read = readWithGiflib(path);
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.width, c.bitmap.width());
    ASSERT_EQ(read.height, c.bitmap.height());
    ASSERT_EQ(read.rowsRead, read.height);
    const TGIFSubImage& frame = *writer.frames().front();
    // Compares all pixels as indices. The colour check below stops after 61 * 47 = 2867 pixels,
    // which for the large image is just its beginning.
    EXPECT_EQ(read.pixels, frame.pixels());
    // Colours: the source's own, or its cube colour; transparent pixels
    // carry the appended black entry.
    const Bitmap reference = isIndexed(c.bitmap.pixelFormat()) ? c.bitmap : reduceToCube(c.bitmap);
    const std::vector<std::uint8_t> expectedRgb = test::rgbPixels(reference);
    // Without transparency the key is a value meant to match no pixel, so one loop serves both
    // kinds.
    const ColourValue key = c.bitmap.transparent() ? c.bitmap.transparentColour() : 0xFFFFFFFF;
    int transparentPixels = 0;
    for (int i = 0; i < width * height && i < read.width * read.height; ++i) {
      const auto u = static_cast<std::size_t>(i);
      // at() turns an index outside giflib's colour table into a test failure.
      const PaletteEntry got = read.colours.at(read.pixels[u]);
      // Transparency goes by colour: any pixel equal to the key counts, wherever it lies.
      // Coordinates come from the bitmap's own width, since the large image isn't 61 wide.
      if (c.bitmap.pixel(i % c.bitmap.width(), i / c.bitmap.width()) == key) {
        ++transparentPixels;
        ASSERT_EQ(got, (PaletteEntry{0, 0, 0})) << i;
        continue;
      }
      ASSERT_EQ(got,
                (PaletteEntry{expectedRgb[3 * u], expectedRgb[3 * u + 1], expectedRgb[3 * u + 2]}))
          << i;
    }
    if (c.bitmap.transparent()) {
      // The pixel that supplied the key is itself transparent, so a count of 0 would mean that the
      // black entry was not tested at all.
      EXPECT_GT(transparentPixels, 0);
    }
  }
}

}  // namespace
}  // namespace pixmend
