/*
 * Moves pictures between Bitmap and DibImage, whose rows run from the bottom line up, and reads
 * single pixels out of such rows. assign sizes the image through reset and then fills it in
 * flipped row order; toBitmap flips it back. Indexed pictures cross over with their index bytes
 * untouched, while other layouts are decoded row by row to 24 bits. dibPixel needs a row of the
 * same image whose bit count and table it reads.
 */
#include "imageops/dib_image.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/pixel_rows.h"

namespace pixmend {

// The pixels are allocated before any other field changes, so a throw leaves the old geometry and
// table in place. Width 10 at 24 bits needs 30 bytes a row, padded to a stride of 32.
void DibImage::reset(int width, int height, int bitCount, std::span<const RgbQuad> colourTable) {
  const std::int64_t stride = Bitmap::strideFor(width, bitCount);
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
  if (bytes > kMaxPixelBytes) throw OutOfMemoryError();
  withOutOfMemoryError([&] { pixels_.assign(static_cast<std::size_t>(bytes), 0); });
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  stride_ = static_cast<int>(stride);
  // Clearing the whole table first keeps the entries past colorsUsed_ black when a shorter table
  // follows a longer one.
  colourTable_.fill({});
  colorsUsed_ = static_cast<int>(std::min<std::size_t>(colourTable.size(), colourTable_.size()));
  std::copy_n(colourTable.begin(), colorsUsed_, colourTable_.begin());
}

void DibImage::assign(const Bitmap& bitmap) {
  // An empty bitmap gets height 0, so neither row loop below reads from it.
  const int width = bitmap.width(), height = bitmap.isEmpty() ? 0 : bitmap.height();
  if (isIndexed(bitmap.pixelFormat())) {
    std::vector<RgbQuad> table;
    for (const PaletteEntry& e : bitmap.palette()) table.push_back({e.blue, e.green, e.red, 0});
    reset(width, height, bitmap.bitsPerPixel(), table);
    const std::size_t rowBytes = static_cast<std::size_t>(stride_);
    for (int y = 0; y < height; ++y)
      std::memcpy(memoryRow(height - 1 - y), bitmap.row(y), rowBytes);
    return;
  }
  reset(width, height, 24, {});
  const RowLayout layout = RowLayout::of(bitmap);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    decodeRow(bitmap.row(y), width, layout, bgrx.data());
    std::uint8_t* out = memoryRow(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      out[3 * x] = bgrx[4 * x];
      out[3 * x + 1] = bgrx[4 * x + 1];
      out[3 * x + 2] = bgrx[4 * x + 2];
    }
  }
}

Bitmap DibImage::toBitmap() const {
  Bitmap bitmap;
  switch (bitCount_) {
    case 1:
      bitmap.setPixelFormat(PixelFormat::Format1Bit);
      break;
    case 4:
      bitmap.setPixelFormat(PixelFormat::Format4Bit);
      break;
    case 8:
      bitmap.setPixelFormat(PixelFormat::Format8Bit);
      break;
    default:
      bitmap.setPixelFormat(PixelFormat::Format24Bit);
      break;
  }
  if (bitCount_ <= 8) {
    Palette palette;
    for (int i = 0; i < colorsUsed_; ++i)
      palette.push_back({colourTable_[i].red, colourTable_[i].green, colourTable_[i].blue});
    bitmap.setPalette(std::move(palette));
  }
  bitmap.setSize(width_, height_);
  if (bitmap.isEmpty()) return bitmap;
  // Both layouts pad rows to 4 bytes, so the strides agree.
  for (int y = 0; y < height_; ++y)
    std::memcpy(bitmap.row(y), memoryRow(height_ - 1 - y), static_cast<std::size_t>(stride_));
  return bitmap;
}

Rgb dibPixel(const DibImage& image, const std::uint8_t* row, int x) {
  int index = 0;
  switch (image.bitCount()) {
    case 24:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 8:
      index = row[x];
      break;
    case 4:
      // The even pixel is the high half: byte 0xA3 holds index 10, then 3.
      index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
      break;
    default:
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
      index = (row[x / 8] >> (7 - x % 8)) & 1;
      break;
  }
  const RgbQuad& q = image.colourTable()[static_cast<std::size_t>(index)];
  return {q.red, q.green, q.blue};
}

}  // namespace pixmend
