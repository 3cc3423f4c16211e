/*
 * Stores an image in a reference-counted pixel block and copies the block only when a holder that
 * shares it asks to write. Const access goes through data() and leaves the sharing alone, while
 * row(y) and ownData() call detach() first. A change of size or layout fills a new block and then
 * puts it in place of the old one, so other copies keep their pixels. Width, height, depth and
 * stride must describe the block held, because row addresses and copy sizes are worked out from
 * them.
 */
#include "core/bitmap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/canvas.h"
#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/pixel_memory.h"
#include "core/pixel_rows.h"
#include "core/standard_palettes.h"

namespace pixmend {

struct Bitmap::PixelBlock {
  explicit PixelBlock(std::size_t size) : memory(size) {}
  std::uint8_t* bytes() const { return memory.data(); }
  std::size_t size() const { return memory.size(); }
  PixelMemory memory;
};

Bitmap::Bitmap() = default;
Bitmap::Bitmap(const Bitmap&) = default;
Bitmap& Bitmap::operator=(const Bitmap&) = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;
Bitmap::~Bitmap() = default;

std::shared_ptr<Bitmap::PixelBlock> Bitmap::allocate(int width, int height, int bitsPerPixel) {
  const std::uint64_t stride = static_cast<std::uint64_t>(strideFor(width, bitsPerPixel));
  // Even the largest int width and height at 32 bits a pixel give a product just under 2^64, so
  // the limit is tested against the true size.
  const std::uint64_t size = stride * static_cast<std::uint64_t>(height);  // both below 2^37
  if (size > kMaxPixelBytes) throw OutOfMemoryError();
  // The callers write every byte, so the block is not cleared here.
  return withOutOfMemoryError(
      [size] { return std::make_shared<PixelBlock>(static_cast<std::size_t>(size)); });
}

void Bitmap::detach() {
  // The new block is sized from the current geometry but filled by the old block's size, so
  // detach() must run before any member that describes the pixels changes.
  if (pixels_ && pixels_.use_count() > 1) {
    auto copy = allocate(width_, height_, bitsPerPixel_);
    std::memcpy(copy->bytes(), pixels_->bytes(), pixels_->size());
    pixels_ = std::move(copy);
  }
}

const std::uint8_t* Bitmap::data() const { return pixels_ ? pixels_->bytes() : nullptr; }

std::uint8_t* Bitmap::ownData() {
  detach();
  return pixels_ ? pixels_->bytes() : nullptr;
}

void Bitmap::checkRow(int y) const {
  if (isEmpty() || y < 0 || y >= height_) throw Error(kScanLineOutOfRangeMessage);
}

std::uint8_t* Bitmap::row(int y) {
  checkRow(y);
  // Asking for a writable row renames the format even if nothing is then written; Canvas puts
  // FormatDevice back after drawing. Fetch the pointer again after copying the bitmap, since a
  // write through an older one would show in the copy too.
  if (format_ == PixelFormat::FormatDevice) format_ = PixelFormat::Format32Bit;
  detach();
  return rowIn(pixels_->bytes(), y);
}

const std::uint8_t* Bitmap::row(int y) const {
  checkRow(y);
  // rowIn takes a writable base, hence the cast; the result is const again, so the shared block is
  // not written here.
  return rowIn(const_cast<std::uint8_t*>(data()), y);
}

// Leaves pixels_ alone, so the caller must have a block of the new layout in place, or none.
void Bitmap::setLayout(PixelFormat format, int bitsPerPixel, ChannelMasks masks) {
  format_ = format;
  bitsPerPixel_ = bitsPerPixel;
  masks_ = masks;
  stride_ = static_cast<int>(strideFor(width_, bitsPerPixel_));
}

// Encodes one white row of full width, then copies its part from left on into each row. The block
// comes in as base because resize() calls this before storing it in pixels_, with width_, height_
// and stride_ already set to the new size.
void Bitmap::fillWhite(std::uint8_t* base, int left, int top, int bottom) const {
  const RowLayout layout = RowLayout::of(*this);
  std::uint8_t whiteIndex = 0;
  // A palette need not hold white, so the entry nearest to it is used.
  if (isIndexed(format_)) whiteIndex = NearestColour(palette_).indexOf(255, 255, 255);
  const std::vector<std::uint8_t> whiteRow(static_cast<std::size_t>(width_) * 4, 0xFF);
  std::vector<std::uint8_t> encoded(static_cast<std::size_t>(stride_), 0);
  if (format_ == PixelFormat::Format8Bit) {
    std::fill(encoded.begin(), encoded.begin() + width_, whiteIndex);
  } else if (format_ == PixelFormat::Format1Bit || format_ == PixelFormat::Format4Bit) {
    const int bits = bitsPerPixel_;
    for (int x = 0; x < width_; ++x) {
      // The leftmost pixel takes the highest bits: at 1 bit a pixel, x = 9 falls in byte 1 with
      // shift 6.
      const int shift = 8 - bits - (x * bits) % 8;
      encoded[static_cast<std::size_t>(x * bits / 8)] |=
          static_cast<std::uint8_t>(whiteIndex << shift);
    }
  } else {
    encodeRow(whiteRow.data(), width_, layout, nullptr, encoded.data());
  }
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* r = rowIn(base, y);
    if (left == 0) {
      std::memcpy(r, encoded.data(), encoded.size());
      continue;
    }
    const std::int64_t firstBit = std::int64_t{left} * bitsPerPixel_;
    if (firstBit % 8 == 0) {
      const std::size_t from = static_cast<std::size_t>(firstBit / 8);
      std::memcpy(r + from, encoded.data() + from, encoded.size() - from);
    } else {
      // A sub-byte layout whose kept part ends inside a byte.
      const std::size_t byte = static_cast<std::size_t>(firstBit / 8);
      const int keptBits = static_cast<int>(firstBit % 8);
      // With 1 bit a pixel and left = 3, keptBits is 3 and the mask is 0xE0: the three old pixels
      // stay and the other five bits come from the white row.
      const auto keepMask = static_cast<std::uint8_t>(0xFF00 >> keptBits);
      r[byte] = static_cast<std::uint8_t>((r[byte] & keepMask) | (encoded[byte] & ~keepMask));
      std::memcpy(r + byte + 1, encoded.data() + byte + 1, encoded.size() - byte - 1);
    }
  }
}

void Bitmap::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  // One side may stay above zero without pixels, so setWidth(10) and then setHeight(5) on a new
  // bitmap still ends as 10 x 5 white pixels.
  if (width == 0 || height == 0) {
    pixels_.reset();
    width_ = width;
    height_ = height;
    stride_ = static_cast<int>(strideFor(width_, bitsPerPixel_));
    return;
  }
  auto block = allocate(width, height, bitsPerPixel_);
  const bool hadPixels = !isEmpty();
  // It also keeps the old height and stride, which old.row(y) needs to find rows once the members
  // below have changed.
  const Bitmap old = *this;  // shares the old block for reading
  width_ = width;
  height_ = height;
  stride_ = static_cast<int>(strideFor(width_, bitsPerPixel_));
  std::uint8_t* base = block->bytes();
  int keptRows = 0;
  int keptColumns = 0;
  if (hadPixels) {
    keptRows = std::min(old.height_, height_);
    keptColumns = std::min(old.width_, width_);
    // Rounded up to whole bytes, so the last byte may bring along pixels past the kept columns: 10
    // columns at 1 bit copy 2 bytes. The branches below overwrite or clear those extra bits.
    const std::size_t keptBytes =
        static_cast<std::size_t>((std::int64_t{keptColumns} * bitsPerPixel_ + 7) / 8);
    for (int y = 0; y < keptRows; ++y) std::memcpy(rowIn(base, y), old.row(y), keptBytes);
    if (keptColumns < width_)
      fillWhite(base, keptColumns, 0, keptRows);
    else if (keptRows > 0) {
      // Same or smaller width: clear the bits and bytes past the last pixel.
      for (int y = 0; y < keptRows; ++y) {
        std::uint8_t* r = rowIn(base, y);
        std::memset(r + keptBytes, 0, static_cast<std::size_t>(stride_) - keptBytes);
        const int tailBits = static_cast<int>((std::int64_t{width_} * bitsPerPixel_) % 8);
        // For width 10 at 1 bit, tailBits is 2 and the mask 0xC0 keeps just the two pixels in the
        // second byte.
        if (tailBits != 0) r[keptBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> tailBits);
      }
    }
  }
  // Covers the rows below the kept ones, which is the whole block when there were no pixels
  // before.
  fillWhite(base, 0, keptRows, height_);
  pixels_ = std::move(block);
}

void Bitmap::setWidth(int width) { resize(width, height_); }
void Bitmap::setHeight(int height) { resize(width_, height); }
void Bitmap::setSize(int width, int height) { resize(width, height); }

void Bitmap::setSizeForOverwrite(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::shared_ptr<PixelBlock> block;
  // Allocating before any member changes leaves the bitmap as it was if memory runs out. Even an
  // unchanged size gets a new block, so other copies are not overwritten.
  if (width > 0 && height > 0) block = allocate(width, height, bitsPerPixel_);
  pixels_ = std::move(block);
  width_ = width;
  height_ = height;
  stride_ = static_cast<int>(strideFor(width_, bitsPerPixel_));
}

namespace {

Palette paletteFor(PixelFormat target, PixelFormat current, const Palette& palette) {
  switch (target) {
    case PixelFormat::Format1Bit:
      // A source without a palette gets black and white; an indexed one hands on its first two
      // entries. The 4-bit and 8-bit targets ignore the current palette.
      if (current == PixelFormat::FormatDevice || palette.size() < 2) return blackWhitePalette();
      return Palette(palette.begin(), palette.begin() + 2);
    case PixelFormat::Format4Bit:
      return standardPalette16();
    case PixelFormat::Format8Bit:
      return halftonePalette();
    default:
      return {};
  }
}

}  // namespace

void Bitmap::setPixelFormat(PixelFormat format) {
  if (format == format_) return;
  // Tested after the equality check, so a FormatCustom bitmap asked for FormatCustom returns
  // quietly instead of throwing.
  if (format == PixelFormat::FormatCustom) throw Error(kInvalidPixelFormatMessage);
  const bool sameBytes =
      (format == PixelFormat::FormatDevice && format_ == PixelFormat::Format32Bit) ||
      (format == PixelFormat::Format32Bit && format_ == PixelFormat::FormatDevice);
  // These two layouts differ in name only, so the block is neither converted nor unshared.
  if (sameBytes) {
    format_ = format;
    return;
  }
  Palette palette = paletteFor(format, format_, palette_);
  const int bits = bitsPerPixelOf(format);
  if (isEmpty()) {
    pixels_.reset();
    palette_ = std::move(palette);
    setLayout(format, bits, {});
    return;
  }
  auto block = allocate(width_, height_, bits);
  const RowLayout from = RowLayout::of(*this);
  // This holds a pointer to the local palette, which therefore moves into palette_ only after the
  // last row is encoded.
  const RowLayout to{format, bits, {}, &palette};
  const std::int64_t newStride = strideFor(width_, bits);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width_) * 4);
  std::optional<NearestColour> nearest;
  if (isIndexed(format)) nearest.emplace(palette);
  // Alpha goes with the pixels into the alpha layout; into any other layout
  // the pixels are laid over white, as a picture with alpha always was.
  const bool alphaIn = carriesAlpha(*this);
  const bool alphaOut = hasAlphaChannel(format);
  const std::size_t usedBytes = static_cast<std::size_t>((std::int64_t{width_} * bits + 7) / 8);
  for (int y = 0; y < height_; ++y) {
    if (alphaIn || alphaOut) {
      decodeRowWithAlpha(std::as_const(*this).row(y), width_, from, bgrx.data());
      if (!alphaOut) {
        for (int x = 0; x < width_; ++x) {
          std::uint8_t* p = bgrx.data() + 4 * x;
          for (int c = 0; c < 3; ++c) p[c] = overWhite(p[c], p[3]);
        }
      }
    } else {
      decodeRow(std::as_const(*this).row(y), width_, from, bgrx.data());
    }
    // The address is worked out by hand because rowIn would use stride_, which still belongs to
    // the old layout.
    std::uint8_t* out = block->bytes() + (height_ - 1 - y) * newStride;
    encodeRow(bgrx.data(), width_, to, nearest ? &*nearest : nullptr, out);
    // The block arrives uncleared, so the padding has to be zeroed here.
    std::memset(out + usedBytes, 0, static_cast<std::size_t>(newStride) - usedBytes);
  }
  pixels_ = std::move(block);
  palette_ = std::move(palette);
  setLayout(format, bits, {});
}

void Bitmap::setMaskedLayout(int bitsPerPixel, ChannelMasks masks) {
  if (!isEmpty() || (bitsPerPixel != 16 && bitsPerPixel != 32))
    throw Error(kInvalidPixelFormatMessage);
  pixels_.reset();
  palette_.clear();
  setLayout(PixelFormat::FormatCustom, bitsPerPixel, masks);
}

void Bitmap::setPalette(Palette palette) {
  if (!isIndexed(format_)) return;
  // This gives 2, 16 or 256 entries. A shorter palette is accepted as it is, and pixels whose
  // index lies past its end read as opaque black.
  const std::size_t limit = std::size_t{1} << bitsPerPixel_;
  if (palette.size() > limit) palette.resize(limit);
  palette_ = std::move(palette);
}

ColourValue Bitmap::pixel(int x, int y) const {
  checkRow(y);
  if (x < 0 || x >= width_) throw Error(kScanLineOutOfRangeMessage);
  const std::uint8_t* r = row(y);
  std::uint8_t bgrx[4];
  if (bitsPerPixel_ % 8 == 0) {
    decodeRow(r + static_cast<std::ptrdiff_t>(x) * (bitsPerPixel_ / 8), 1, RowLayout::of(*this),
              bgrx);
  } else {
    // A pixel smaller than a byte cannot be addressed alone, so its index is widened to a byte and
    // decoded as an 8-bit row of one pixel with the same palette.
    const auto single = static_cast<std::uint8_t>(paletteIndexAt(r, x, bitsPerPixel_));
    decodeRow(&single, 1, {PixelFormat::Format8Bit, 8, {}, &palette_}, bgrx);
  }
  return makeColour(bgrx[2], bgrx[1], bgrx[0]);
}

std::uint8_t Bitmap::alphaAt(int x, int y) const {
  checkRow(y);
  if (x < 0 || x >= width_) throw Error(kScanLineOutOfRangeMessage);
  if (format_ == PixelFormat::Format32BitAlpha) return row(y)[4 * x + 3];
  if (!isIndexed(format_)) return 255;
  const unsigned index = paletteIndexAt(row(y), x, bitsPerPixel_);
  return index < palette_.size() ? palette_[index].alpha : 255;
}

bool carriesAlpha(const Bitmap& bitmap) {
  if (hasAlphaChannel(bitmap.pixelFormat())) return true;
  for (const PaletteEntry& e : bitmap.palette())
    if (e.alpha != 255) return true;
  return false;
}

ColourValue Bitmap::transparentColour() const {
  if (!transparentColourIsAutomatic()) return transparentColour_;
  // The automatic colour is worked out at each call, so it follows later changes to the
  // bottom-left pixel. Testing for an empty bitmap first keeps pixel() from throwing.
  if (isEmpty() || format_ == PixelFormat::Format1Bit) return kWhite;
  return pixel(0, height_ - 1);
}

const std::vector<std::uint8_t>& Bitmap::iccProfile() const {
  // A static vector gives the returned reference something lasting to point to when there is no
  // metadata.
  static const std::vector<std::uint8_t> kNone;
  return metadata_ ? metadata_->iccProfile : kNone;
}

void Bitmap::copyFrom(const Bitmap& source) {
  // Assignment only shares the block; the copy becomes independent when either side first writes
  // and detach() runs.
  if (this != &source) *this = source;
}

Canvas Bitmap::canvas() { return Canvas(*this); }

}  // namespace pixmend
