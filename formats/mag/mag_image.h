#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/error.h"

namespace pixmend {

// Every failure of the MAG reader; the message starts with "MAG image error:".
class EMagError : public Error {
 public:
  explicit EMagError(const std::string& detail) : Error("MAG image error:" + detail) {}
};

inline constexpr const char* kMagNotMag = "is not MAG.";
inline constexpr const char* kMagTruncated = "file is truncated.";
inline constexpr const char* kMagNoHeader = "header not found.";
inline constexpr const char* kMagBadHeader = "header is invalid.";
inline constexpr const char* kMagBadCopy = "copy reference outside the image.";

// A MAG ("MAKI02") image of 16 or 256 colours, decoded at once from the
// whole file.
class TMAGImage {
 public:
  void readFile(const std::string& path);
  void loadFromBytes(std::span<const std::uint8_t> file);

  // Format4Bit with 16 palette entries or Format8Bit with 256.
  const Bitmap& toBitmap() const { return bitmap_; }

  const std::string& comment() const { return comment_; }
  bool is256Colours() const { return colours256_; }
  int xStart() const { return xStart_; }
  int yStart() const { return yStart_; }
  bool is200Line() const { return lines200_; }

  // The largest picture, in pixels, a file may declare.
  void setPixelLimit(std::uint64_t pixels) { pixelLimit_ = pixels; }

 private:
  void decode(std::span<const std::uint8_t> file, std::size_t header);

  std::vector<std::uint8_t> data_;  // the raw file
  std::string comment_;
  bool colours256_ = false;
  int xStart_ = 0;
  int yStart_ = 0;
  bool lines200_ = false;
  Bitmap bitmap_;
  std::uint64_t pixelLimit_ = kMaxPixelBytes;
};

}  // namespace pixmend
