#include "formats/jpeg/exif_orientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace pixmend {

namespace {

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

Orientation exifOrientation(std::span<const std::uint8_t> app1) {
  // libexif takes an unsigned int length; an APP1 segment is below 64 KiB.
  if (app1.empty() || app1.size() > 0xFFFF) return Orientation::Upright;
  // A fresh ExifData has no log, so libexif reports nothing anywhere.
  const std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
  if (data == nullptr) return Orientation::Upright;
  // The block is read as it is: no entries added or repaired.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), app1.data(), static_cast<unsigned int>(app1.size()));
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2)
    return Orientation::Upright;
  return orientationOf(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

}  // namespace pixmend
