/*
 * Builds EXIF blocks in memory on libexif's data tree. The setters go through add, which puts an
 * entry with a zeroed buffer into the IFD and returns that buffer to be filled, numbers in the
 * block's byte order. Setting a tag again replaces its entry, so a test can start from cameraExif
 * and change or remove single entries. Saving the tree leaves the builder usable for further
 * changes.
 */
#include "support/exif_support.h"

#include <libexif/exif-utils.h>

#include <cstdlib>
#include <cstring>

namespace pixmend::test {

ExifBuilder::ExifBuilder(ExifByteOrder order) : data_(exif_data_new()), order_(order) {
  exif_data_set_byte_order(data_.get(), order);
  // With this option on, libexif may add, correct or drop entries to suit the specification; off,
  // a deliberately wrong entry stays as given.
  exif_data_unset_option(data_.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
}

unsigned char* ExifBuilder::add(ExifIfd ifd, int tag, ExifFormat format, unsigned long count) {
  // libexif ignores a second entry with a tag the IFD already has. Without this removal the new
  // entry would be freed by the unref below and the returned pointer would dangle.
  remove(ifd, tag);
  ExifEntry* entry = exif_entry_new();
  entry->tag = static_cast<ExifTag>(tag);
  entry->format = format;
  entry->components = count;
  // Three rationals of 8 bytes make 24. A count of zero gives size 0, but one byte is still
  // allocated.
  entry->size = static_cast<unsigned int>(count * exif_format_get_size(format));
  // libexif frees the data with its default allocator, which is free().
  entry->data = static_cast<unsigned char*>(std::calloc(entry->size == 0 ? 1 : entry->size, 1));
  exif_content_add_entry(data_->ifd[ifd], entry);
  // The IFD now holds its own reference, so the entry and its data live on until the tag is
  // removed or the tree is freed.
  exif_entry_unref(entry);
  return entry->data;
}

ExifBuilder& ExifBuilder::text(ExifIfd ifd, int tag, const std::string& value) {
  // The extra byte stays zero and becomes the closing NUL: "Fernwick" is stored as 9 components.
  unsigned char* data = add(ifd, tag, EXIF_FORMAT_ASCII, value.size() + 1);
  std::memcpy(data, value.data(), value.size());
  return *this;
}

ExifBuilder& ExifBuilder::rationals(ExifIfd ifd, int tag, const std::vector<ExifRational>& values) {
  unsigned char* data = add(ifd, tag, EXIF_FORMAT_RATIONAL, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    exif_set_rational(data + 8 * i, order_, values[i]);
  return *this;
}

ExifBuilder& ExifBuilder::shorts(ExifIfd ifd, int tag, const std::vector<std::uint16_t>& values) {
  unsigned char* data = add(ifd, tag, EXIF_FORMAT_SHORT, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) exif_set_short(data + 2 * i, order_, values[i]);
  return *this;
}

ExifBuilder& ExifBuilder::longs(ExifIfd ifd, int tag, const std::vector<std::uint32_t>& values) {
  unsigned char* data = add(ifd, tag, EXIF_FORMAT_LONG, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) exif_set_long(data + 4 * i, order_, values[i]);
  return *this;
}

ExifBuilder& ExifBuilder::remove(ExifIfd ifd, int tag) {
  // A tag that isn't there is no error, which lets add call this for new tags too.
  if (ExifEntry* entry = exif_content_get_entry(data_->ifd[ifd], static_cast<ExifTag>(tag))) {
    exif_content_remove_entry(data_->ifd[ifd], entry);
  }
  return *this;
}

std::vector<std::uint8_t> ExifBuilder::tiff() const {
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  // libexif allocates the buffer and leaves it to the caller, hence the free after the copy.
  exif_data_save_data(data_.get(), &bytes, &size);
  // Past JPEG's "Exif\0\0".
  std::vector<std::uint8_t> block(bytes + 6, bytes + size);
  std::free(bytes);
  return block;
}

// The two dates differ, so a test can tell which one a reader took. FNumber is left unreduced as
// 28/10, so a reader has to divide to get 2.8.
ExifBuilder cameraExif(ExifByteOrder order) {
  ExifBuilder block(order);
  block.shorts(EXIF_IFD_0, EXIF_TAG_ORIENTATION, {6})
      .text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fernwick")
      .text(EXIF_IFD_0, EXIF_TAG_MODEL, "FW-1 Mark II")
      .text(EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2024:06:02 08:00:00")
      .text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:01 10:20:30")
      .text(EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, "+09:00")
      .text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, "Fernwick")
      .text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "Fernwick 50mm F1.8")
      .rationals(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {{1, 250}})
      .rationals(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {{28, 10}})
      .shorts(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, {400})
      .rationals(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, {{50, 1}})
      .text(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, "N")
      .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {{35, 1}, {40, 1}, {524496, 10000}})
      .text(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF, "E")
      .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE, {{139, 1}, {46, 1}, {165, 100}});
  return block;
}

}  // namespace pixmend::test
