/*
 * Compresses bitmaps and checks that restoring gives back the same bytes, layout, palette,
 * transparency and metadata. Pixels are stored as separately compressed strips, joined in one
 * block with a list of where each ends, and copies share that storage. Random pictures cover the
 * layouts and awkward sizes, while smooth noisy ones stand in for photos where size and strip
 * handling matter. A helper reaches into the storage, both to compare two compressions and to
 * damage one and see that restoring then raises an error.
 */
#include "core/compressed_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/thread_pool.h"
#include "support/test_support.h"

namespace pixmend {

// Reaches the stored strips, to compare two compressions and to spoil them.
struct CompressedPictureDamage {
  // Returns a copy, so the bytes can still be compared after the compressed picture is gone.
  static std::vector<std::uint8_t> storedBytes(const CompressedPicture& packed) {
    const PixelMemory& bytes = packed.stored_->bytes;
    return {bytes.data(), bytes.data() + bytes.size()};
  }
  // The stored bytes of this picture and of its copies, which share them.
  static std::uint8_t* bytes(CompressedPicture& packed) { return packed.stored_->bytes.data(); }
  // Each entry is the offset just past one strip, so strip i runs from entry i - 1, or from 0 for
  // the first, up to entry i. The picture holds its strips as const, hence the cast.
  static std::vector<std::size_t>& stripEnds(CompressedPicture& packed) {
    return const_cast<CompressedPicture::StoredStrips&>(*packed.stored_).ends;
  }
};

namespace {

using Damage = CompressedPictureDamage;

// A layout and how to give an empty bitmap it.
struct Layout {
  const char* name;
  PixelFormat format;
  int customBits = 0;  // FormatCustom: bits a pixel, with masks
  ChannelMasks masks = {};
};

// Some tests pick entries by number: 3 is 8-bit, 6 is 24-bit and 8 is 32-bit alpha. Add new
// layouts at the end, or adjust those numbers.
const Layout kLayouts[] = {
    {"device", PixelFormat::FormatDevice},
    {"1-bit", PixelFormat::Format1Bit},
    {"4-bit", PixelFormat::Format4Bit},
    {"8-bit", PixelFormat::Format8Bit},
    {"15-bit", PixelFormat::Format15Bit},
    {"16-bit", PixelFormat::Format16Bit},
    {"24-bit", PixelFormat::Format24Bit},
    {"32-bit", PixelFormat::Format32Bit},
    {"32-bit alpha", PixelFormat::Format32BitAlpha},
    {"custom 16", PixelFormat::FormatCustom, 16, {0xF800, 0x07E0, 0x001F}},
    {"custom 32", PixelFormat::FormatCustom, 32, {0x3FF00000, 0x000FFC00, 0x000003FF}},
};

Palette randomPalette(std::size_t size, std::uint32_t seed) {
  const std::vector<std::uint8_t> bytes = test::randomBytes(size * 4, seed);
  Palette palette(size);
  // The fourth byte of an entry is random too, not left at a constant.
  for (std::size_t i = 0; i < size; ++i)
    palette[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
  return palette;
}

// A bitmap of the layout whose every byte, row padding included, is random.
Bitmap randomPicture(const Layout& layout, int width, int height, std::uint32_t seed) {
  Bitmap picture;
  // setPixelFormat refuses FormatCustom, so a custom layout has to be set through its masks.
  if (layout.format == PixelFormat::FormatCustom) {
    picture.setMaskedLayout(layout.customBits, layout.masks);
  } else {
    picture.setPixelFormat(layout.format);
  }
  // The layout must be set first, as it decides the number of entries: 2, 16 or 256 for 1, 4 or 8
  // bits.
  if (isIndexed(layout.format))
    picture.setPalette(randomPalette(std::size_t{1} << picture.bitsPerPixel(), seed));
  picture.setSizeForOverwrite(width, height);
  // Writing through the block keeps the device layout; a writable row would turn it into the
  // 32-bit one and leave that case untested.
  const std::span<std::uint8_t> block = picture.pixelBlockForOverwrite();
  // The pixels use the seed after the palette's, so the two do not repeat the same bytes.
  const std::vector<std::uint8_t> bytes = test::randomBytes(block.size(), seed + 1);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return picture;
}

// Everything a caller can see of a bitmap, compared one part at a time.
void expectSamePicture(const Bitmap& expected, const Bitmap& actual) {
  EXPECT_EQ(actual.width(), expected.width());
  EXPECT_EQ(actual.height(), expected.height());
  EXPECT_EQ(actual.pixelFormat(), expected.pixelFormat());
  EXPECT_EQ(actual.bitsPerPixel(), expected.bitsPerPixel());
  EXPECT_EQ(actual.stride(), expected.stride());
  EXPECT_EQ(actual.channelMasks(), expected.channelMasks());
  EXPECT_EQ(actual.palette(), expected.palette());
  EXPECT_EQ(actual.transparent(), expected.transparent());
  EXPECT_EQ(actual.transparentColourIsAutomatic(), expected.transparentColourIsAutomatic());
  EXPECT_EQ(actual.metadata(), expected.metadata());
  const std::span<const std::uint8_t> want = expected.pixelBlock();
  const std::span<const std::uint8_t> got = actual.pixelBlock();
  // Must stop here on a difference, because std::mismatch below reads as many bytes from got as
  // want has.
  ASSERT_EQ(got.size(), want.size());
  const auto mismatch = std::mismatch(want.begin(), want.end(), got.begin());
  EXPECT_TRUE(mismatch.first == want.end())
      << "first different byte at " << (mismatch.first - want.begin()) << " of " << want.size();
  // An automatic transparent colour is read from a pixel, and an empty picture has none.
  if (!expected.isEmpty()) {
    EXPECT_EQ(actual.transparentColour(), expected.transparentColour());
  }
}

// Sets the shared pool's size for one test and gives the old size back.
class PoolSize {
 public:
  // The pool is shared by the whole process, so the old size is put back in the destructor, which
  // also runs when a failed ASSERT leaves the test early. Copying is ruled out because a second
  // object would restore the size a second time, perhaps in the middle of another test.
  explicit PoolSize(int threads) : saved_(ThreadPool::shared().threadCount()) {
    ThreadPool::shared().setThreadCount(threads);
  }
  ~PoolSize() { ThreadPool::shared().setThreadCount(saved_); }
  PoolSize(const PoolSize&) = delete;
  PoolSize& operator=(const PoolSize&) = delete;

 private:
  int saved_;
};

// A photo-like 24-bit picture: smooth gradients with a little noise.
Bitmap photoLike(int width, int height) {
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format24Bit);
  picture.setSizeForOverwrite(width, height);
  // A fixed seed makes the picture depend on its size alone, so the measured compression ratio
  // stays meaningful and two calls give the same bytes.
  std::mt19937 noise(7);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      const double base[3] = {60 + 120 * u * v, 90 + 80 * std::sin(3 * u + 2 * v),
                              200 - 150 * v + 30 * u};
      for (int c = 0; c < 3; ++c) {
        // The noise runs from -2 to 2. The gradients stay roughly between 10 and 230, so the clamp
        // below is a guard that does not flatten the noise.
        const int value = static_cast<int>(base[c]) + static_cast<int>(noise() % 5) - 2;
        row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      }
    }
    // Padding is written as well, so that every byte of the picture is determined. The widths used
    // here, 1500 and 1024, give rows of 4500 and 3072 bytes, which need none.
    std::fill(row + 3 * width, row + picture.stride(), 0);
  }
  return picture;
}

TEST(CompressedPicture, GivesBackEveryLayoutAndSizeByteForByte) {
  struct Size {
    const char* name;
    int width;
    int height;
  };
  // The large one takes several strips of every deep layout, the last one
  // shorter than the others.
  const Size sizes[] = {{"1x1", 1, 1},
                        {"odd width 13x7", 13, 7},
                        {"tall 3x3001", 3, 3001},
                        {"wide 4001x2", 4001, 2},
                        {"large 2001x700", 2001, 700}};
  std::uint32_t seed = 1;
  for (const Layout& layout : kLayouts) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::string(layout.name) + ", " + size.name);
      // The seed moves on by two because a picture uses up two of them, one for the palette and
      // the next for the pixels.
      const Bitmap picture = randomPicture(layout, size.width, size.height, seed += 2);
      const CompressedPicture packed(picture);
      EXPECT_EQ(packed.width(), size.width);
      EXPECT_EQ(packed.height(), size.height);
      EXPECT_EQ(packed.pixelFormat(), layout.format);
      EXPECT_FALSE(packed.isEmpty());
      expectSamePicture(picture, packed.restore());
    }
  }
}

TEST(CompressedPicture, KeepsTransparencyAndSharesTheMetadata) {
  struct Case {
    const char* name;
    bool transparent;
    ColourValue colour;
  };
  const Case cases[] = {
      {"opaque, automatic colour", false, kAutomaticTransparentColour},
      {"transparent, automatic colour", true, kAutomaticTransparentColour},
      {"transparent, chosen colour", true, makeColour(10, 200, 30)},
      {"opaque, chosen colour", false, makeColour(1, 2, 3)},
  };
  ImageMetadata metadata;
  metadata.iccProfile = {1, 2, 3, 4};
  const SharedMetadata shared = shareMetadata(metadata);
  // One indexed layout and one true-colour layout.
  for (const Layout& layout : {kLayouts[3], kLayouts[6]}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layout.name) + ", " + c.name);
      Bitmap picture = randomPicture(layout, 9, 5, 40);
      picture.setTransparent(c.transparent);
      picture.setTransparentColour(c.colour);
      picture.setMetadata(shared);
      const Bitmap restored = CompressedPicture(picture).restore();
      expectSamePicture(picture, restored);
      // Compares addresses: the restored picture must hold the very same metadata object, not an
      // equal copy.
      EXPECT_EQ(restored.metadata().get(), shared.get());
    }
  }
  const Bitmap untagged = randomPicture(kLayouts[6], 4, 4, 50);
  // Without metadata the result is null, not an empty set.
  EXPECT_EQ(CompressedPicture(untagged).restore().metadata(), nullptr);
}

TEST(CompressedPicture, EmptyPicturesKeepTheirLayoutAndSize) {
  const Bitmap none;
  const CompressedPicture packedNone(none);
  EXPECT_TRUE(packedNone.isEmpty());
  EXPECT_EQ(packedNone.byteSize(), 0u);
  expectSamePicture(none, packedNone.restore());

  // Setting the height to 0 empties the picture but leaves it 5 wide, with its palette and flags,
  // so these must be kept even though there are no pixels to store.
  Bitmap noRows = randomPicture(kLayouts[3], 5, 3, 60);
  noRows.setHeight(0);
  noRows.setTransparent(true);
  const CompressedPicture packedNoRows(noRows);
  EXPECT_TRUE(packedNoRows.isEmpty());
  const Bitmap restored = packedNoRows.restore();
  expectSamePicture(noRows, restored);
  EXPECT_EQ(restored.width(), 5);

  // Never given a picture at all, it still restores to an empty bitmap.
  const CompressedPicture unset;
  EXPECT_TRUE(unset.restore().isEmpty());
}

TEST(CompressedPicture, CopiesShareTheStoredBytesAndRestoreAlike) {
  const Bitmap picture = randomPicture(kLayouts[8], 300, 200, 70);
  const CompressedPicture packed(picture);
  const CompressedPicture copy = packed;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(Damage::storedBytes(copy), Damage::storedBytes(packed));
  expectSamePicture(picture, copy.restore());
  expectSamePicture(picture, packed.restore());
}

TEST(CompressedPicture, StoredBytesDoNotDependOnTheThreadCount) {
  // 1500 * 3 * 1200 is 5,400,000 bytes, enough strips for two threads to share the work and finish
  // them in either order.
  const Bitmap picture = photoLike(1500, 1200);  // about five strips
  std::vector<std::uint8_t> stored[2];
  for (int threads : {1, 2}) {
    // Lives until the end of the loop body, so both compressing and restoring run with this thread
    // count.
    const PoolSize pool(threads);
    const CompressedPicture packed(picture);
    stored[threads - 1] = Damage::storedBytes(packed);
    SCOPED_TRACE(threads);
    expectSamePicture(picture, packed.restore());
  }
  EXPECT_EQ(stored[0], stored[1]);
}

TEST(CompressedPicture, PhotosTakeWellUnderHalfTheirSize) {
  const Bitmap picture = photoLike(1024, 683);
  const CompressedPicture packed(picture);
  // Below 1 means smaller than the raw block, row padding included.
  const double ratio =
      static_cast<double>(packed.byteSize()) / static_cast<double>(picture.pixelBytes());
  // Measured: 0.394. The grain takes five values, so the differences from
  // the left neighbour carry a little over 2 bits a byte; unfiltered, zstd
  // finds too few repeats in grainy bytes to come near this.
  EXPECT_LT(ratio, 0.45) << ratio;
  expectSamePicture(picture, packed.restore());
}

TEST(CompressedPicture, DamagedStripsFailInsteadOfGivingWrongPixels) {
  const Bitmap picture = photoLike(1500, 1200);
  struct Case {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    const char* name;
    void (*spoil)(CompressedPicture&);
  };
  // The first two cases change one bit of the stored bytes; the others leave the bytes alone and
  // spoil the list of strip ends. Moving the first border back by 3 damages two strips at once:
  // the first loses its last 3 bytes and the second gains them at its front.
  const Case cases[] = {
      {"a byte flipped inside the first strip",
       [](CompressedPicture& p) { Damage::bytes(p)[Damage::stripEnds(p)[0] / 2] ^= 0x10; }},
      {"a byte flipped near the end of the last strip",
       [](CompressedPicture& p) { Damage::bytes(p)[p.byteSize() - 8] ^= 0x01; }},
      {"the border of two strips moved",
       [](CompressedPicture& p) { Damage::stripEnds(p)[0] -= 3; }},
      {"a strip of no bytes",
       [](CompressedPicture& p) {
         auto& ends = Damage::stripEnds(p);
         // The second strip now starts and ends at the same offset.
         ends[1] = ends[0];
       }},
      {"strips ending before they start",
       [](CompressedPicture& p) {
         auto& ends = Damage::stripEnds(p);
         // The length would be -1, which wraps round to a huge number in size_t, so the ends have
         // to be compared before they are subtracted.
         ends[1] = ends[0] - 1;
       }},
      {"a strip missing", [](CompressedPicture& p) { Damage::stripEnds(p).pop_back(); }},
      {"the last strip past the stored bytes",
       [](CompressedPicture& p) { Damage::stripEnds(p).back() += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compressed anew for each case: the damage goes into storage that copies share, so copies of
    // one packed picture would collect the damage of earlier cases.
    CompressedPicture packed(picture);
    // The cases touch entries 0 and 1 and also the last strip, which has to be a different one.
    ASSERT_GT(Damage::stripEnds(packed).size(), 2u);
    c.spoil(packed);
    try {
      packed.restore();
      ADD_FAILURE() << "restored in spite of the damage";
    } catch (const Error& e) {
      // Whatever was spoiled, the caller sees the same message, not one from the compression
      // library.
      EXPECT_STREQ(e.what(), kDamagedCompressedPictureMessage);
    }
  }
}

}  // namespace
}  // namespace pixmend
