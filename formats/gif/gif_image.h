#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "formats/gif/gif_model.h"

namespace pixmend {

// A GIF document. The writer imports one Bitmap as a single frame, or an
// animated one as its frames, and writes it; the reader reads every frame of
// a file and converts it back into a Bitmap: a single frame as a still, two
// or more composited into an animation. Errors are GIFException.
class TGIFImage {
 public:
  using WarningHandler = std::function<void(std::string_view message)>;

  TGIFImage() = default;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  // How a non-indexed Bitmap is reduced to a palette: 6 is the 216-colour
  // cube, without error diffusion; the only setting this program uses.
  int paletteMethod() const { return 6; }
  int diffusion() const { return 0; }
  int colourBits() const { return 8; }

  TGIFHeader& header() { return header_; }
  const TGIFHeader& header() const { return header_; }
  std::vector<std::unique_ptr<TGIFSubImage>>& frames() { return frames_; }
  const std::vector<std::unique_ptr<TGIFSubImage>>& frames() const { return frames_; }

  // Replaces the content by one frame made from bitmap, or by the frames of
  // its animation.
  void importBitmap(const Bitmap& bitmap);
  // The GIF file of the content; writeFile writes it to path.
  std::vector<std::uint8_t> saveToBytes() const;
  void writeFile(const std::string& path) const;

  // Replaces the content by the GIF in file (or in the file at path).
  void loadFromBytes(std::span<const std::uint8_t> file);
  void readFile(const std::string& path);

  // The first frame as a Bitmap, carrying the composited animation when two
  // or more frames have pixels; empty when there is no frame.
  Bitmap toBitmap() const;

  // Non-fatal problems met while reading; none is installed by default.
  void setWarningHandler(WarningHandler handler) { warning_ = std::move(handler); }
  void warn(std::string_view message) const {
    if (warning_) warning_(message);
  }
  // The most pixel-index bytes all frames of one file may take together.
  void setPixelLimit(std::uint64_t bytes) { pixelLimit_ = bytes; }
  std::uint64_t pixelLimit() const { return pixelLimit_; }

 private:
  void clear();
  // Marks the frame's pixels on palette entries with alpha below 128 as the
  // transparent index; false when no pixel is on one.
  bool importAlpha(TGIFSubImage& frame);
  void importTransparency(TGIFSubImage& frame, const Bitmap& bitmap);
  Bitmap frameBitmap(const TGIFSubImage& frame) const;

  TGIFHeader header_;
  std::vector<std::unique_ptr<TGIFSubImage>> frames_;
  WarningHandler warning_;
  std::uint64_t pixelLimit_ = kMaxPixelBytes;
};

// The first frame of the animated GIF at path as it shows, for a first look
// while the whole file is read: only the data up to that frame is decoded.
// An empty picture for a file of one image.
Bitmap readFirstGifFrame(const std::string& path);

}  // namespace pixmend
