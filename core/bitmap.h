#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/colour.h"
#include "core/image_metadata.h"
#include "core/pixel_format.h"

namespace pixmend {

struct Animation;
using SharedAnimation = std::shared_ptr<const Animation>;

class Canvas;

using Palette = std::vector<PaletteEntry>;

// The colour masks of a FormatCustom bitmap (16 or 32 bits a pixel).
struct ChannelMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  friend bool operator==(const ChannelMasks&, const ChannelMasks&) = default;
};

// Writing this value as the transparent colour returns it to the automatic
// state, in which it reads as the colour of the bottom-left pixel.
inline constexpr ColourValue kAutomaticTransparentColour = 0x1FFFFFFF;

inline constexpr const char* kInvalidPixelFormatMessage = "画像フォーマットが不正です";
inline constexpr const char* kScanLineOutOfRangeMessage =
    "スキャンライン のインデックスが範囲を越えました";
inline constexpr const char* kInvalidBitmapMessage = "ビットマップイメージが不正です";

// The largest pixel block a Bitmap takes; larger requests fail as out of memory.
inline constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{1} << 31;

// The in-memory raster image every part of the program exchanges.
//
// Rows are padded to 4 bytes and lie bottom-up in one block, as in a BMP file:
// row(y + 1) == row(y) - stride(). Copies share the pixel block until one of
// them writes to it, so a copy (a history entry, the display copy of an
// original) costs nothing until it is changed; no caller can see the sharing.
class Bitmap {
 public:
  Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;
  ~Bitmap();

  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // New size with layout and palette kept: the shared part keeps its pixels
  // at the same distance from the top-left corner, the new area is white.
  void setWidth(int width);
  void setHeight(int height);
  // The same as setWidth then setHeight, with one allocation.
  void setSize(int width, int height);
  // A new size with layout and palette kept and the pixels left undefined,
  // for readers that write every row (padding included) right after.
  void setSizeForOverwrite(int width, int height);

  PixelFormat pixelFormat() const { return format_; }
  // Converts the pixels to another layout (see the conversion rules in the
  // implementation); FormatCustom is refused. Pixels with alpha keep it in
  // the alpha layout and are laid over white in any other.
  void setPixelFormat(PixelFormat format);
  // Gives an empty bitmap the masked layout FormatCustom: bitsPerPixel (16 or
  // 32) with the colour masks, for a reader that then sizes it and writes
  // every row. A bitmap with pixels, or another depth, is refused.
  void setMaskedLayout(int bitsPerPixel, ChannelMasks masks);
  int bitsPerPixel() const { return bitsPerPixel_; }
  // The masks of a FormatCustom bitmap; all zero for the other layouts.
  const ChannelMasks& channelMasks() const { return masks_; }

  // Bytes from one row to the next, a multiple of 4.
  int stride() const { return stride_; }
  static std::int64_t strideFor(std::int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
  }

  // Row y for writing. A FormatDevice bitmap becomes one of the display's
  // fixed layout first; a shared pixel block is copied first.
  std::uint8_t* row(int y);
  // Row y for reading; never copies.
  const std::uint8_t* row(int y) const;

  // The entries of an indexed bitmap, none for the other layouts. Writing
  // replaces the entries without touching the pixel indices.
  const Palette& palette() const { return palette_; }
  void setPalette(Palette palette);

  bool transparent() const { return transparent_; }
  void setTransparent(bool transparent) { transparent_ = transparent; }
  ColourValue transparentColour() const;
  void setTransparentColour(ColourValue colour) { transparentColour_ = colour; }
  bool transparentColourIsAutomatic() const {
    return transparentColour_ == kAutomaticTransparentColour;
  }

  // The colour profile, EXIF and XMP of the file the pixels came from, shared
  // by every copy; nullptr for a picture that has none (a pasted one, an
  // untagged file). A picture made from this one (fitted, turned, reduced)
  // carries it on, as its pixels are still in the same colour space.
  const SharedMetadata& metadata() const { return metadata_; }
  void setMetadata(SharedMetadata metadata) { metadata_ = std::move(metadata); }
  // The frames of an animated picture, of which this picture is the first;
  // nullptr for a still. Shared by every copy, never changed in place. A
  // picture made from this one by an engine that knows nothing of frames is
  // a still.
  const SharedAnimation& animation() const { return animation_; }
  void setAnimation(SharedAnimation animation) { animation_ = std::move(animation); }
  bool isAnimated() const { return animation_ != nullptr; }
  // The colour profile's bytes; empty when the pixels are sRGB.
  const std::vector<std::uint8_t>& iccProfile() const;

  // The colour of one pixel; indices past the palette read as black. A pixel
  // with alpha gives its straight colour.
  ColourValue pixel(int x, int y) const;
  // The alpha of one pixel: its own in the alpha layout, its palette entry's
  // when indexed, 255 otherwise.
  std::uint8_t alphaAt(int x, int y) const;

  // Makes this bitmap an independent copy of source, transparency and
  // metadata included.
  void copyFrom(const Bitmap& source);
  // Whether this bitmap and other still share one pixel block: copies of
  // each other that neither has written to since.
  bool sharesPixelsWith(const Bitmap& other) const {
    return pixels_ != nullptr && pixels_ == other.pixels_;
  }

  // The pixel block, the same for copies that share it (nullptr without
  // pixels), and the bytes it takes: memory is counted once per block
  // however many copies hold it.
  const void* pixelBlockIdentity() const { return pixels_.get(); }
  std::size_t pixelBytes() const {
    return pixels_ == nullptr ? 0 : static_cast<std::size_t>(stride_) * height_;
  }

  // The whole pixel block as one run of bytes, every row with its padding,
  // the bottom row first: for code that handles the pixels without regard to
  // rows (a lossless store). Empty without pixels; never copies.
  std::span<const std::uint8_t> pixelBlock() const { return {data(), pixelBytes()}; }
  // The same for writing, for a reader that writes every byte right after
  // setSizeForOverwrite. Unlike row(y), it leaves FormatDevice as it is, so
  // that a picture written back byte for byte keeps its layout.
  std::span<std::uint8_t> pixelBlockForOverwrite() { return {ownData(), pixelBytes()}; }

  // A drawing surface onto the pixels; valid while this bitmap lives.
  Canvas canvas();

  // The bitmap in the layout of a BMP file without its 14-byte file header:
  // information header, colour masks or table, and the rows bottom-up.
  std::size_t packedDibHeaderSize() const;
  std::size_t packedDibPixelSize() const;
  std::vector<std::uint8_t> packedDib() const;
  // Writes packedDib()'s bytes into out, which must hold at least
  // packedDibHeaderSize() + packedDibPixelSize() bytes.
  void writePackedDib(std::span<std::uint8_t> out) const;

 private:
  struct PixelBlock;

  // Allocates a fresh block for the given geometry, contents undefined.
  static std::shared_ptr<PixelBlock> allocate(int width, int height, int bitsPerPixel);
  void detach();
  std::uint8_t* rowIn(std::uint8_t* base, int y) const {
    return base + static_cast<std::ptrdiff_t>(height_ - 1 - y) * stride_;
  }
  const std::uint8_t* data() const;
  // The pixel block of a bitmap that does not share it.
  std::uint8_t* ownData();
  void checkRow(int y) const;
  void resize(int width, int height);
  void setLayout(PixelFormat format, int bitsPerPixel, ChannelMasks masks);
  // Fills every pixel of rows [top, bottom) from column left on with white.
  void fillWhite(std::uint8_t* base, int left, int top, int bottom) const;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::FormatDevice;
  int bitsPerPixel_ = kDisplayBitsPerPixel;
  int stride_ = 0;
  ChannelMasks masks_;
  Palette palette_;
  std::shared_ptr<PixelBlock> pixels_;
  bool transparent_ = false;
  ColourValue transparentColour_ = kAutomaticTransparentColour;
  SharedMetadata metadata_;
  SharedAnimation animation_;
};

// Whether the layout of bitmap can hold pixels that are not opaque: the alpha
// layout, or a palette with an entry whose alpha is below 255. Says nothing of
// the pixels themselves; see isFullyOpaque.
bool carriesAlpha(const Bitmap& bitmap);

}  // namespace pixmend
