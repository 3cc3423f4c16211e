/*
 * Checks the TIFF reader against two references: what Pillow decodes from the same file, and the
 * sample values that were put into it. Files come from the ready-made samples or from writeTiff,
 * which lays out a TiffLayout as strips or tiles and fills it from sampleValue. Because
 * sampleValue is a pure function of layout and position, a test can call it again after reading
 * and know what each pixel held. The last test turns to damaged bytes and to the pixel limit,
 * which is shared state and has to be put back.
 */
#include "formats/tiff/tiff_reader.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/load_dispatch.h"
#include "support/format_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// A TIFF written with libtiff itself, for the kinds Pillow does not write.
struct TiffLayout {
  const char* name;
  int width;
  int height;
  std::uint16_t bits;
  std::uint16_t samples;
  std::uint16_t photometric;
  // The tables fill this struct by position, so a new member belongs at the end. From here on the
  // defaults describe a plain uncompressed file in strips, and a case spells out only as far as it
  // departs from that.
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  int tile = 0;  // tile width and length; 0 for strips of three rows
  std::uint16_t compression = COMPRESSION_NONE;
  // At 0 writeTiff leaves the ExtraSamples tag out altogether.
  std::uint16_t extraSample = 0;  // EXTRASAMPLE_* when one sample is extra
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
};

// Sample s of pixel (x, y), every one different enough to show a mix-up.
// With associated alpha (the last sample) the colours are premultiplied by
// it, so that none exceeds its alpha.
unsigned sampleValue(const TiffLayout& layout, int x, int y, int s) {
  const auto plain = [&](int sample) {
    // At 8 bits, pixel (1, 0) gets 2851 % 256 = 35, then 200 and 109 for samples 1 and 2. The x *
    // y term keeps rows from being mere shifts of one another.
    const unsigned value = static_cast<unsigned>(x * 2851 + y * 977 + sample * 15013 + x * y * 31);
    return layout.bits == 16 ? value % 65536 : value % (1u << layout.bits);
  };
  const int last = layout.samples - 1;
  // Alpha itself is stored as it is; only the colours beside an associated alpha are scaled.
  if (layout.extraSample != EXTRASAMPLE_ASSOCALPHA || s == last) return plain(s);
  const unsigned full = layout.bits == 16 ? 65535 : (1u << layout.bits) - 1;
  // Adding half of full rounds to the nearest: colour 200 under alpha 128 gives (25600 + 127) /
  // 255 = 100. At 16 bits the largest sum is 65535 * 65535 + 32767, which still fits 32 unsigned
  // bits.
  return (plain(s) * plain(last) + full / 2) / full;
}

// Writes one picture with the layout's tags and samples. The ASSERT macros need a function that
// returns void, and a failed one leaves only this function, not the calling test.
void writeTiff(const std::string& path, const TiffLayout& layout) {
  // TIFFClose writes out what is pending, the directory included, so the file is complete only
  // once this pointer goes out of scope on return.
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "w"), TIFFClose);
  ASSERT_NE(tiff, nullptr);
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, layout.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, layout.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, layout.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression);
  if (layout.extraSample != 0) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &layout.extraSample);
  TIFFSetField(t, TIFFTAG_ORIENTATION, layout.orientation);
  std::vector<std::uint16_t> map[3];
  // Each channel climbs or falls at its own pace, so swapped channels show: entry 1 is 4099,
  // 62534, 15000. libtiff takes 1 << bits entries from each array, going by the BitsPerSample set
  // above, so that tag has to come first.
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    for (unsigned i = 0; i < (1u << layout.bits); ++i) {
      map[0].push_back(static_cast<std::uint16_t>(i * 4099 % 65536));
      map[1].push_back(static_cast<std::uint16_t>(65535 - i * 3001 % 65536));
      map[2].push_back(static_cast<std::uint16_t>(i * 15000 % 65536));
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  // Three samples in separate planes make 3 planes of 1 sample a pixel; interleaved, they make 1
  // plane of 3.
  const int planes = layout.planar == PLANARCONFIG_SEPARATE ? layout.samples : 1;
  const int perPlane = layout.samples / planes;
  // One row (of one plane), packed.
  const auto packRow = [&](int y, int plane, int width) {
    // Rounded up to whole bytes: 15 pixels of 2 bits are 30 bits and take 4 bytes. The row starts
    // out as zeros, which the |= for small samples relies on.
    std::vector<std::uint8_t> row((static_cast<std::size_t>(width) * perPlane * layout.bits + 7) /
                                  8);
    for (int x = 0; x < width; ++x) {
      for (int s = 0; s < perPlane; ++s) {
        // Tiles at the right and bottom edges reach beyond the picture; what lies outside is
        // padded with 0.
        const unsigned v = x < layout.width && y < layout.height
                               ? sampleValue(layout, x, y, plane * perPlane + s)
                               : 0;
        const std::size_t index = static_cast<std::size_t>(x) * perPlane + s;
        if (layout.bits == 16) {
          const auto v16 = static_cast<std::uint16_t>(v);
          // Copied in the machine's own byte order, which is how libtiff expects 16-bit samples
          // from its caller.
          std::memcpy(row.data() + 2 * index, &v16, 2);
        } else if (layout.bits == 8) {
          row[index] = static_cast<std::uint8_t>(v);
        } else {
          const std::size_t bit = index * layout.bits;
          // The first sample goes into the highest bits. With 4 bits, index 3 starts at bit 12:
          // byte 1, shifted by 8 - 4 - 4 = 0, the low half. Sizes of 1, 2 and 4 divide 8, so no
          // sample straddles two bytes.
          row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - layout.bits - bit % 8));
        }
      }
    }
    return row;
  };
  if (layout.tile == 0) {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
    // One plane is written from top to bottom before the next begins, so each strip is filled in
    // row order. A height such as 7 leaves a short last strip.
    for (int plane = 0; plane < planes; ++plane) {
      for (int y = 0; y < layout.height; ++y) {
        std::vector<std::uint8_t> row = packRow(y, plane, layout.width);
        ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint16_t>(plane)),
                  1);
      }
    }
    return;
  }
  // TIFF wants tile sides in multiples of 16. The loops below write plane 0 only, so a tiled
  // layout must be PLANARCONFIG_CONTIG.
  TIFFSetField(t, TIFFTAG_TILEWIDTH, layout.tile);
  TIFFSetField(t, TIFFTAG_TILELENGTH, layout.tile);
  // A 40 x 30 picture with tiles of 16 takes 3 across and 2 down, the last ones partly padding.
  for (int top = 0; top < layout.height; top += layout.tile) {
    for (int left = 0; left < layout.width; left += layout.tile) {
      std::vector<std::uint8_t> tile;
      for (int y = top; y < top + layout.tile; ++y) {
        // The tile's row: pixels left .. left + tile of the full row.
        std::vector<std::uint8_t> full = packRow(y, 0, left + layout.tile);
        // Exact, because left is a multiple of 16 and the bits before it fill whole bytes: at 4
        // bits and left 16 the skip is 8 bytes, and the remaining 8 are the tile's row.
        const std::size_t skip = static_cast<std::size_t>(left) * perPlane * layout.bits / 8;
        tile.insert(tile.end(), full.begin() + static_cast<std::ptrdiff_t>(skip), full.end());
      }
      // TIFFWriteTile returns the bytes written, or -1 when it fails.
      ASSERT_GE(TIFFWriteTile(t, tile.data(), static_cast<std::uint32_t>(left),
                              static_cast<std::uint32_t>(top), 0, 0),
                0);
    }
  }
}

class TiffReaderTest : public test::FormatSamplesTest {};

// What the reader should make of a file. The name is either a sample to open or just a label for
// failure messages; paletteSize is 0 for the formats without a palette.
struct LayoutCase {
  std::string name;
  PixelFormat format;
  std::size_t paletteSize;
  int tolerance;  // 0 but for CMYK, which Pillow rounds its own way
};

// Format and palette size are checked against the case, size and pixels against Pillow. The sizes
// are asserted first, since comparing pixels means nothing when they differ.
void expectAsPillowReads(const std::string& path, const LayoutCase& c) {
  const test::PillowPicture expected = test::decodeWithPillow(path);
  ASSERT_TRUE(expected.read) << c.name;
  Bitmap bitmap;
  readImage(path, bitmap);
  EXPECT_EQ(bitmap.pixelFormat(), c.format) << c.name;
  EXPECT_EQ(bitmap.palette().size(), c.paletteSize) << c.name;
  ASSERT_EQ(bitmap.width(), expected.width) << c.name;
  ASSERT_EQ(bitmap.height(), expected.height) << c.name;
  EXPECT_LE(test::largestDifference(test::rgbPixels(bitmap), expected.rgb), c.tolerance) << c.name;
  // Alpha takes a second decoding by Pillow, as RGBA. It must match exactly, whatever tolerance
  // the case allows its colours.
  if (c.format == PixelFormat::Format32BitAlpha) {
    EXPECT_EQ(test::largestVisibleDifference(test::decodeRgbaWithPillow(path).rgb,
                                             test::rgbaPixels(bitmap)),
              0)
        << c.name;
  }
}

// Files as Pillow writes them; the first page of two is read.
TEST_F(TiffReaderTest, PillowFilesDecodeAsPillowDecodesThem) {
  // Grey and bilevel pictures are expected with a palette too, of 256 and 2 entries.
  const LayoutCase cases[] = {
      {"grey8.tif", PixelFormat::Format8Bit, 256, 0},
      {"bilevel.tif", PixelFormat::Format1Bit, 2, 0},
      {"bilevel_g4.tif", PixelFormat::Format1Bit, 2, 0},
      {"palette8.tif", PixelFormat::Format8Bit, 256, 0},
      {"rgb.tif", PixelFormat::Format24Bit, 0, 0},
      {"rgb_tiff_lzw.tif", PixelFormat::Format24Bit, 0, 0},
      {"rgb_tiff_adobe_deflate.tif", PixelFormat::Format24Bit, 0, 0},
      {"rgb_packbits.tif", PixelFormat::Format24Bit, 0, 0},
      {"rgba.tif", PixelFormat::Format24Bit, 0, 0},
      {"rgba_soft.tif", PixelFormat::Format32BitAlpha, 0, 0},
      {"grey_alpha.tif", PixelFormat::Format32BitAlpha, 0, 0},
      {"cmyk.tif", PixelFormat::Format24Bit, 0, 1},
      {"two_pages.tif", PixelFormat::Format24Bit, 0, 0},
      // YCbCr through libtiff's RGBA interface; Pillow asks libjpeg for RGB.
      {"rgb_jpeg.tif", PixelFormat::Format24Bit, 0, 3},
  };
  for (const LayoutCase& c : cases) expectAsPillowReads(sample(c.name), c);
}

// Kinds made with libtiff: tiles, 16-bit colour, 2- and 4-bit samples,
// white-is-zero, separate planes, alpha.
TEST_F(TiffReaderTest, LibtiffFilesDecodeAsPillowDecodesThem) {
  // None of the tiled cases has a side that is a multiple of 16, so each has partial tiles at both
  // edges. Grey of 2 or 4 bits widens to Format8Bit but keeps a palette of 4 or 16 entries, while
  // palette files of those depths become Format4Bit.
  const struct {
    TiffLayout layout;
    LayoutCase expected;
  } cases[] = {
      {{"rgb8_tiled", 40, 30, 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 16, COMPRESSION_LZW},
       {"", PixelFormat::Format24Bit, 0, 0}},
      {{"rgb16", 13, 7, 16, 3, PHOTOMETRIC_RGB}, {"", PixelFormat::Format24Bit, 0, 0}},
      {{"rgb16_tiled", 20, 17, 16, 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 16},
       {"", PixelFormat::Format24Bit, 0, 0}},
      {{"rgba8", 11, 5, 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE,
        EXTRASAMPLE_UNASSALPHA},
       {"", PixelFormat::Format32BitAlpha, 0, 0}},
      {{"rgb8_planes", 9, 8, 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE},
       {"", PixelFormat::Format24Bit, 0, 0}},
      {{"grey4_tiled", 35, 18, 4, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16},
       {"", PixelFormat::Format8Bit, 16, 0}},
      {{"grey2", 15, 6, 2, 1, PHOTOMETRIC_MINISBLACK}, {"", PixelFormat::Format8Bit, 4, 0}},
      {{"grey8_white_is_zero", 12, 9, 8, 1, PHOTOMETRIC_MINISWHITE},
       {"", PixelFormat::Format8Bit, 256, 0}},
      {{"bilevel_white_is_zero", 21, 4, 1, 1, PHOTOMETRIC_MINISWHITE},
       {"", PixelFormat::Format1Bit, 2, 0}},
      {{"palette2", 17, 5, 2, 1, PHOTOMETRIC_PALETTE}, {"", PixelFormat::Format4Bit, 4, 0}},
      {{"palette4_tiled", 33, 20, 4, 1, PHOTOMETRIC_PALETTE, PLANARCONFIG_CONTIG, 16},
       {"", PixelFormat::Format4Bit, 16, 0}},
      {{"palette8", 10, 10, 8, 1, PHOTOMETRIC_PALETTE}, {"", PixelFormat::Format8Bit, 256, 0}},
      {{"cmyk8_tiled", 18, 18, 8, 4, PHOTOMETRIC_SEPARATED, PLANARCONFIG_CONTIG, 16},
       {"", PixelFormat::Format24Bit, 0, 1}},
  };
  test::TemporaryFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.file(std::string(c.layout.name) + ".tiff");
    writeTiff(path, c.layout);
    // The table leaves the name empty; the layout's name is filled in here so that a failure says
    // which case it was.
    LayoutCase expected = c.expected;
    expected.name = c.layout.name;
    expectAsPillowReads(path, expected);
  }
}

// The Orientation tag turns the picture upright however it is decoded:
// from strips, from tiles, and through libtiff's RGBA interface (separate
// planes), a fax picture among them. Upright is what Pillow shows (its TIFF
// reader applies the tag itself); without the switch the rows are as
// stored, the same as a file without the tag.
TEST_F(TiffReaderTest, EveryOrientationStandsUprightOnEveryDecodingPath) {
  // Width and height differ in each layout, so a turn that fails to swap them is noticed.
  const TiffLayout paths[] = {
      {"rgb8_strips", 7, 5, 8, 3, PHOTOMETRIC_RGB},
      {"palette4_tiles", 19, 13, 4, 1, PHOTOMETRIC_PALETTE, PLANARCONFIG_CONTIG, 16},
      {"rgb8_planes_through_rgba", 9, 6, 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE},
      {"fax_g4", 21, 6, 1, 1, PHOTOMETRIC_MINISWHITE, PLANARCONFIG_CONTIG, 0,
       COMPRESSION_CCITTFAX4},
  };
  test::TemporaryFolder folder;
  for (TiffLayout layout : paths) {
    const std::string plainPath = folder.file(std::string(layout.name) + ".tif");
    // The reference is written while the layout still has its default orientation; the loop below
    // changes that field in this copy.
    writeTiff(plainPath, layout);
    Bitmap plain;
    readImage(plainPath, plain);
    ASSERT_EQ(plain.width(), layout.width) << layout.name;
    for (std::uint16_t value = 1; value <= 8; ++value) {
      SCOPED_TRACE(std::string(layout.name) + ", orientation " + std::to_string(value));
      layout.orientation = value;
      const std::string path =
          folder.file(std::string(layout.name) + std::to_string(value) + ".tif");
      writeTiff(path, layout);
      Bitmap stored, upright;
      readImage(path, stored, {.autoOrient = false});
      readImage(path, upright, {.autoOrient = true});
      EXPECT_EQ(stored.width(), plain.width());
      EXPECT_EQ(stored.height(), plain.height());
      // writeTiff stores the same samples whatever the orientation, so with the switch off only
      // the tag differs and the pixels must be equal.
      EXPECT_EQ(test::rgbPixels(stored), test::rgbPixels(plain));

      const test::PillowPicture pillow = test::decodeWithPillow(path);
      ASSERT_TRUE(pillow.read);
      // Values 5 to 8 exchange rows and columns: the 7 x 5 picture stands upright as 5 x 7.
      const bool sideways = value >= 5;
      EXPECT_EQ(upright.width(), sideways ? layout.height : layout.width);
      ASSERT_EQ(upright.width(), pillow.width);
      ASSERT_EQ(upright.height(), pillow.height);
      EXPECT_EQ(test::rgbPixels(upright), pillow.rgb);
      // Turning moves pixels and must not change how they are stored: a 4-bit palette picture
      // keeps its format and its colours.
      EXPECT_EQ(upright.pixelFormat(), plain.pixelFormat());
      EXPECT_EQ(upright.palette(), plain.palette());
    }
  }
}

// Alpha extra samples, associated (premultiplied) or not, on each decoding
// path: strips and tiles of 8 and 16 bits, grey with alpha, and libtiff's
// RGBA interface (separate planes). The expected straight pixels come from
// the samples written, composited over white within rounding; alpha is the
// high byte of the sample; where alpha is at least half, colours are close.
TEST_F(TiffReaderTest, AlphaSamplesGiveStraightAlphaOnEveryDecodingPath) {
  const TiffLayout layouts[] = {
      {"rgba8_unassociated", 11, 5, 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE,
       EXTRASAMPLE_UNASSALPHA},
      {"rgba8_associated_tiled", 20, 17, 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 16,
       COMPRESSION_LZW, EXTRASAMPLE_ASSOCALPHA},
      {"rgba16_unassociated", 13, 7, 16, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0,
       COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
      {"rgba16_associated", 13, 7, 16, 4, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 0, COMPRESSION_NONE,
       EXTRASAMPLE_ASSOCALPHA},
      {"grey_alpha8_associated", 9, 6, 8, 2, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 0,
       COMPRESSION_NONE, EXTRASAMPLE_ASSOCALPHA},
      {"rgba8_planes_unassociated", 9, 8, 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 0,
       COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
      {"rgba8_planes_associated", 9, 8, 8, 4, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 0,
       COMPRESSION_NONE, EXTRASAMPLE_ASSOCALPHA},
  };
  test::TemporaryFolder folder;
  for (const TiffLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::string path = folder.file(std::string(layout.name) + ".tif");
    writeTiff(path, layout);
    const Bitmap bitmap = readTiffFile(path);
    ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Format32BitAlpha);
    ASSERT_EQ(bitmap.width(), layout.width);
    ASSERT_EQ(bitmap.height(), layout.height);
    const double full = layout.bits == 16 ? 65535.0 : 255.0;
    const bool associated = layout.extraSample == EXTRASAMPLE_ASSOCALPHA;
    const int last = layout.samples - 1;
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        const double alpha = sampleValue(layout, x, y, last) / full;
        // The shift is 0 for 8-bit samples and 8 for 16-bit ones, so 0xABCD is expected as 0xAB.
        ASSERT_EQ(bitmap.alphaAt(x, y), sampleValue(layout, x, y, last) >> (layout.bits - 8))
            << x << "," << y;
        const ColourValue colour = bitmap.pixel(x, y);
        const std::uint8_t ours[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
        for (int c = 0; c < 3; ++c) {
          // With two samples, grey and alpha, last is 1 and all three channels are expected from
          // sample 0.
          const double level = sampleValue(layout, x, y, last == 1 ? 0 : c) / full;
          // Associated levels are divided by alpha to get the straight colour back. At alpha 0
          // there is nothing to recover, and 0 stands in to avoid the division.
          const double straight = associated ? (alpha > 0 ? level / alpha : 0) : level;
          // Straight 0.4 at alpha 0.5 gives 255 * (0.2 + 0.5) = 178.5. At alpha 0 the result is
          // 255 whatever the colour, so clear pixels may hold any.
          const double laidOverWhite = 255 * (straight * alpha + 1 - alpha);
          EXPECT_NEAR(overWhite(ours[c], bitmap.alphaAt(x, y)), laidOverWhite, 2.0)
              << x << "," << y << " channel " << c;
          // Under a low alpha the straight colour is coarse: at alpha 10 of 255, one step of a
          // premultiplied level is 25.5 steps of colour. From half upwards a step is worth at most
          // about two, so the colours can be compared directly.
          if (alpha >= 0.5) {
            EXPECT_NEAR(ours[c], 255 * straight, 3.0) << x << "," << y;
          }
        }
      }
    }
  }
  // Turned upright by the Orientation tag, alpha and all, as Pillow shows it.
  TiffLayout turned = layouts[0];
  // One of the sideways values, so the 11 x 5 picture should come out 5 wide.
  turned.orientation = ORIENTATION_RIGHTTOP;
  const std::string path = folder.file("rgba8_turned.tif");
  writeTiff(path, turned);
  Bitmap upright;
  readImage(path, upright, {.autoOrient = true});
  const test::PillowPicture pillow = test::decodeRgbaWithPillow(path);
  ASSERT_TRUE(pillow.read);
  EXPECT_EQ(upright.pixelFormat(), PixelFormat::Format32BitAlpha);
  ASSERT_EQ(upright.width(), pillow.width);
  EXPECT_EQ(test::largestVisibleDifference(pillow.rgb, test::rgbaPixels(upright)), 0);
}

// Pillow clips 16-bit grey when it makes colour of it; the samples' high
// bytes are checked against the values written instead.
TEST_F(TiffReaderTest, SixteenBitGreyKeepsTheHighByte) {
  const TiffLayout layout{"grey16", 23, 11, 16, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16};
  test::TemporaryFolder folder;
  const std::string tiled = folder.file("grey16.tif");
  writeTiff(tiled, layout);
  // Both files are 23 x 11 but hold different values: sampleValue adds x * y * 31 to the formula
  // of the sample.
  for (const std::string& path : {tiled, sample("grey16.tif")}) {
    const Bitmap bitmap = readTiffFile(path);
    ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit) << path;
    ASSERT_EQ(bitmap.width(), 23);
    ASSERT_EQ(bitmap.height(), 11);
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 23; ++x) {
        // format_samples.py writes (x * 2851 + y * 977) % 65536.
        const unsigned written = path == tiled ? sampleValue(layout, x, y, 0)
                                               : static_cast<unsigned>(x * 2851 + y * 977) % 65536;
        // The row holds palette indices. Pixel (1, 0) was written as 2851, or 0x0B23, and must
        // read as 11.
        ASSERT_EQ(bitmap.row(y)[x], written >> 8) << path << " at " << x << "," << y;
      }
    }
    // The index equals the grey level only if the palette is a plain ramp; one entry is probed for
    // that.
    EXPECT_EQ(bitmap.palette()[200].red, 200);
  }
}

// Each kind of damage must be reported as an invalid TIFF, not as a lack of memory; the intact
// file must then be refused for its size alone.
TEST_F(TiffReaderTest, DamagedFilesAndOversizedPicturesAreRefused) {
  const std::vector<std::uint8_t> file = readFileBytes(sample("rgb_tiff_lzw.tif"));
  std::vector<std::uint8_t> notTiff = file;
  // Breaks the byte order mark that opens a TIFF.
  notTiff[0] = 'X';
  std::vector<std::uint8_t> cut(file.begin(), file.begin() + 200);
  std::vector<std::uint8_t> badFirstDirectory = file;
  // In a little-endian file these are the low two bytes of the offset, which becomes at least
  // 0xFFF0, or 65520.
  badFirstDirectory[4] = 0xF0;  // the first directory's offset points past the end
  badFirstDirectory[5] = 0xFF;
  for (const auto& [label, bytes] : {std::pair{"not TIFF", notTiff},
                                     {"cut short", cut},
                                     {"directory past the end", badFirstDirectory}}) {
    // Handlers are tried in order, so OutOfMemoryError is caught ahead of the broader Error and
    // gets its own failure message.
    try {
      readTiffData(bytes);
      ADD_FAILURE() << label << ": no error";
    } catch (const OutOfMemoryError&) {
      ADD_FAILURE() << label << ": out of memory";
    } catch (const Error& error) {
      // Only the start is compared, which leaves room for details after the message.
      EXPECT_TRUE(std::string(error.what()).starts_with(kInvalidTiffMessage))
          << label << ": " << error.what();
    }
  }
  // The limit outlives this test, so it is saved and put back. EXPECT_THROW carries on after a
  // failure, so the restoring line still runs.
  const std::uint64_t limit = maxPixels();
  // One pixel fewer than the 33 x 21 picture needs.
  setMaxPixels(33 * 21 - 1);
  EXPECT_THROW(readTiffData(file), OutOfMemoryError);
  setMaxPixels(limit);
}

}  // namespace
}  // namespace pixmend
