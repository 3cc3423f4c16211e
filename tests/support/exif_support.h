#pragma once

#include <libexif/exif-data.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixmend::test {

// Makes EXIF blocks with libexif, entry by entry, as cameras and phones
// write them, or wrong in a chosen way: each entry is stored in the format
// and with the values given, nothing checked or repaired.
class ExifBuilder {
 public:
  explicit ExifBuilder(ExifByteOrder order = EXIF_BYTE_ORDER_INTEL);

  // An ASCII entry: the text and its closing NUL.
  ExifBuilder& text(ExifIfd ifd, int tag, const std::string& value);
  ExifBuilder& rationals(ExifIfd ifd, int tag, const std::vector<ExifRational>& values);
  ExifBuilder& shorts(ExifIfd ifd, int tag, const std::vector<std::uint16_t>& values);
  ExifBuilder& longs(ExifIfd ifd, int tag, const std::vector<std::uint32_t>& values);
  // Removes the tag's entry from the IFD.
  ExifBuilder& remove(ExifIfd ifd, int tag);

  // The block as ImageMetadata keeps it: TIFF bytes from the byte-order mark.
  std::vector<std::uint8_t> tiff() const;

 private:
  unsigned char* add(ExifIfd ifd, int tag, ExifFormat format, unsigned long count);

  struct Unref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
  };
  std::unique_ptr<ExifData, Unref> data_;
  ExifByteOrder order_;
};

// A camera's block: Make "Fernwick", Model "FW-1 Mark II", DateTimeOriginal
// "2024:05:01 10:20:30" with OffsetTimeOriginal "+09:00", DateTime
// "2024:06:02 08:00:00", LensMake "Fernwick", LensModel "Fernwick 50mm F1.8",
// ExposureTime 1/250, FNumber 28/10, ISOSpeedRatings 400, FocalLength 50/1,
// and the GPS position 35° 40' 52.4496" N, 139° 46' 1.65" E (35.681236,
// 139.767125), with an Orientation of 6.
ExifBuilder cameraExif(ExifByteOrder order = EXIF_BYTE_ORDER_INTEL);

}  // namespace pixmend::test
