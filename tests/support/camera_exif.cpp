/*
 * Builds an Exif block with libexif through chained calls and returns its bytes. Each entry is
 * first placed in a directory by add, then given its format, count, size and a buffer from
 * allocate. Numbers are encoded in the byte order set on the block by the constructor; with
 * another order a reader would misread them.
 */
#include "support/camera_exif.h"

#include <libexif/exif-mem.h>

#include <cstdlib>
#include <cstring>

namespace pixmend::test {
namespace {

// Entry data and thumbnails belong to libexif's default allocator, which
// frees them with the block.
unsigned char* allocate(unsigned int size) {
  ExifMem* memory = exif_mem_new_default();
  auto* bytes = static_cast<unsigned char*>(exif_mem_alloc(memory, size));
  // Gives up only the allocator object; the bytes stay valid until they are freed.
  exif_mem_unref(memory);
  return bytes;
}

}  // namespace

CameraExif::CameraExif(ExifByteOrder order) : data_(exif_data_new()), order_(order) {
  exif_data_set_byte_order(data_, order);
}

CameraExif::~CameraExif() { exif_data_unref(data_); }

CameraExif& CameraExif::text(ExifIfd ifd, ExifTag tag, const char* value) {
  ExifEntry* entry = add(ifd, tag);
  entry->format = EXIF_FORMAT_ASCII;
  // Exif text counts its closing zero, so "N" has 2 components.
  entry->components = std::strlen(value) + 1;
  entry->size = static_cast<unsigned int>(entry->components);
  entry->data = allocate(entry->size);
  std::memcpy(entry->data, value, entry->size);
  return *this;
}

// Any format but SHORT is written as four bytes, so it must be at least that wide, as LONG is.
CameraExif& CameraExif::number(ExifIfd ifd, ExifTag tag, ExifFormat format, std::uint32_t value) {
  ExifEntry* entry = add(ifd, tag);
  entry->format = format;
  entry->components = 1;
  entry->size = exif_format_get_size(format);
  entry->data = allocate(entry->size);
  if (format == EXIF_FORMAT_SHORT) {
    exif_set_short(entry->data, order_, static_cast<ExifShort>(value));
  } else {
    exif_set_long(entry->data, order_, value);
  }
  return *this;
}

CameraExif& CameraExif::latitude() {
  text(EXIF_IFD_GPS, kGpsLatitudeRef, "N");
  ExifEntry* entry = add(EXIF_IFD_GPS, kGpsLatitude);
  entry->format = EXIF_FORMAT_RATIONAL;
  entry->components = 3;
  // Three rationals of 8 bytes, a 4-byte numerator and denominator each, for 35 degrees, 40
  // minutes and 30 seconds.
  entry->size = 24;
  entry->data = allocate(entry->size);
  const ExifRational degreesMinutesSeconds[] = {{35, 1}, {40, 1}, {30, 1}};
  for (int i = 0; i < 3; ++i) {
    exif_set_rational(entry->data + 8 * i, order_, degreesMinutesSeconds[i]);
  }
  return *this;
}

CameraExif& CameraExif::thumbnail() {
  number(EXIF_IFD_1, EXIF_TAG_COMPRESSION, EXIF_FORMAT_SHORT, 6);
  // The thumbnail hangs on the block itself, not on an entry. Its end marker fills bytes 62 and
  // 63.
  data_->size = 64;
  data_->data = allocate(data_->size);
  // A JPEG's start of image and the next marker's first byte (what readers
  // look for), its end of image last.
  data_->data[0] = 0xFF;
  data_->data[1] = 0xD8;
  data_->data[2] = 0xFF;
  data_->data[data_->size - 2] = 0xFF;
  data_->data[data_->size - 1] = 0xD9;
  return *this;
}

// The format is a parameter because Exif allows the pixel size as SHORT or LONG; 4000 and 3000 fit
// both.
CameraExif& CameraExif::camera(ExifFormat pixelSizeFormat) {
  text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fernwick");
  number(EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 6);
  text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:01 10:20:30");
  number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, pixelSizeFormat, 4000);
  number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, pixelSizeFormat, 3000);
  return latitude().thumbnail();
}

std::vector<std::uint8_t> CameraExif::bytes() const {
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data_, &saved, &size);
  // libexif writes JPEG's "Exif\0\0" first.
  std::vector<std::uint8_t> tiff(saved + 6, saved + size);
  // The vector has its own copy by now, starting at the TIFF header, and the saved buffer is the
  // caller's to free.
  std::free(saved);
  return tiff;
}

// The pointer returned is borrowed from the block. The reference may be dropped only after the
// entry was added, or the entry would be freed at once.
ExifEntry* CameraExif::add(ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_entry_new();
  entry->tag = tag;
  exif_content_add_entry(data_->ifd[ifd], entry);
  exif_entry_unref(entry);  // the block holds it
  return entry;
}

}  // namespace pixmend::test
