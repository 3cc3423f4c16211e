#pragma once

#include <libexif/exif-data.h>

#include <cstdint>
#include <vector>

namespace pixmend::test {

// libexif defines the GPS tags as plain numbers.
inline constexpr auto kGpsLatitudeRef = static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF);
inline constexpr auto kGpsLatitude = static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE);

// An EXIF block made entry by entry with libexif, as a camera would write it.
class CameraExif {
 public:
  explicit CameraExif(ExifByteOrder order);
  ~CameraExif();
  CameraExif(const CameraExif&) = delete;
  CameraExif& operator=(const CameraExif&) = delete;

  CameraExif& text(ExifIfd ifd, ExifTag tag, const char* value);
  // One SHORT or LONG.
  CameraExif& number(ExifIfd ifd, ExifTag tag, ExifFormat format, std::uint32_t value);
  // GPSLatitudeRef and GPSLatitude in the GPS IFD.
  CameraExif& latitude();
  // A thumbnail's bytes with IFD1's Compression entry.
  CameraExif& thumbnail();
  // The usual camera block: IFD0's Make "Fernwick" and Orientation 6, the
  // EXIF IFD's DateTimeOriginal "2024:05:01 10:20:30" and a pixel size of
  // 4000 x 3000 in pixelSizeFormat, a latitude and a thumbnail.
  CameraExif& camera(ExifFormat pixelSizeFormat = EXIF_FORMAT_SHORT);

  // The block as TIFF bytes, as ImageMetadata keeps it.
  std::vector<std::uint8_t> bytes() const;

 private:
  ExifEntry* add(ExifIfd ifd, ExifTag tag);

  ExifData* data_;
  ExifByteOrder order_;
};

}  // namespace pixmend::test
