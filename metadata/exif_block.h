#pragma once

#include <libexif/exif-data.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pixmend {

// An EXIF block (TIFF structure, as ImageMetadata keeps it) opened through
// libexif for reading and editing. Entries are kept as the file had them:
// none is added, repaired or dropped for being unknown.
class ExifBlock {
 public:
  // The block, or nullopt when the bytes hold no entry libexif can read
  // (damaged, truncated, empty, larger than an EXIF block can be).
  static std::optional<ExifBlock> open(std::span<const std::uint8_t> tiff);

  ExifData* data() const { return data_.get(); }
  ExifByteOrder byteOrder() const { return exif_data_get_byte_order(data_.get()); }
  // The entry of tag in one IFD, or nullptr.
  ExifEntry* entry(ExifIfd ifd, ExifTag tag) const;
  // The block as TIFF bytes again; empty when libexif cannot write it.
  std::vector<std::uint8_t> save() const;

 private:
  struct Unref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
  };
  explicit ExifBlock(ExifData* data) : data_(data) {}
  std::unique_ptr<ExifData, Unref> data_;
};

}  // namespace pixmend
