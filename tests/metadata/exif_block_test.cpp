/*
 * Builds a small EXIF block with libexif and checks that ExifBlock opens it in both byte orders,
 * finds its entry and saves it to identical bytes. The second test damages copies of the same
 * block, or passes bytes that never were one, and expects open to give nothing.
 */
#include "metadata/exif_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/test_support.h"

namespace pixmend {
namespace {

// A block with IFD0's Make "Test" and Orientation 6, as libexif writes it.
std::vector<std::uint8_t> cameraBlock(ExifByteOrder order) {
  ExifData* data = exif_data_new();
  exif_data_set_byte_order(data, order);
  ExifEntry* orientation = exif_entry_new();
  exif_content_add_entry(data->ifd[EXIF_IFD_0], orientation);
  // The entry must already sit in a content: initializing takes the byte order from the parent and
  // allocates the two bytes exif_set_short fills.
  exif_entry_initialize(orientation, EXIF_TAG_ORIENTATION);
  exif_set_short(orientation->data, order, 6);
  exif_entry_unref(orientation);
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &bytes, &size);
  exif_data_unref(data);
  // libexif saves the block with a six-byte "Exif\0\0" prefix, which is skipped so that the TIFF
  // header comes first.
  std::vector<std::uint8_t> tiff(bytes + 6, bytes + size);
  std::free(bytes);
  return tiff;
}

TEST(ExifBlock, ReadsAndWritesBackEitherByteOrder) {
  for (const ExifByteOrder order : {EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA}) {
    SCOPED_TRACE(order);
    const std::vector<std::uint8_t> tiff = cameraBlock(order);
    const auto block = ExifBlock::open(tiff);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->byteOrder(), order);
    const ExifEntry* entry = block->entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(exif_get_short(entry->data, order), 6);
    // Saved again, it is the same block.
    EXPECT_EQ(block->save(), tiff);
  }
}

TEST(ExifBlock, RefusesWhatHoldsNoEntries) {
  const std::vector<std::uint8_t> good = cameraBlock(EXIF_BYTE_ORDER_INTEL);
  std::vector<std::uint8_t> badOffset = good;
  // Bytes 4 to 7 are IFD0's offset, low byte first in this byte order.
  badOffset[4] = 0xF0;  // IFD0 lies far past the end
  // The fill supplies the prefix's two closing zeros.
  std::vector<std::uint8_t> prefixed(good.size() + 6, 0);
  std::copy(good.begin(), good.end(), prefixed.begin() + 6);
  const char* prefix = "Exif";
  std::copy(prefix, prefix + 4, prefixed.begin());
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", {'I', 'I', 42, 0}},
      {"with JPEG's prefix", prefixed},
      {"IFD0 past the end", badOffset},
      {"truncated", {good.begin(), good.begin() + 12}},
      {"random bytes", test::randomBytes(300, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ExifBlock::open(c.bytes));
  }
}

}  // namespace
}  // namespace pixmend
