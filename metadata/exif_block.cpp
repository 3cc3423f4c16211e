/*
 * Converts bare TIFF bytes to a libexif tree and back, putting the Exif header in front for
 * loading and stripping it after saving, so callers see only TIFF while edits made through data()
 * reach save.
 */
#include "metadata/exif_block.h"

#include <cstdlib>
#include <cstring>

namespace pixmend {
namespace {

// What libexif reads and writes before the TIFF structure.
constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// Far beyond a camera's EXIF (a JPEG segment holds at most 64 KiB).
constexpr std::size_t kLargestExif = std::size_t{16} << 20;

// Loading returns no status, so an entry in at least one IFD is the sign that parsing worked.
bool hasEntries(ExifData* data) {
  for (ExifContent* content : data->ifd) {
    if (content != nullptr && content->count > 0) return true;
  }
  return false;
}

}  // namespace

std::optional<ExifBlock> ExifBlock::open(std::span<const std::uint8_t> tiff) {
  // A TIFF header takes 8 bytes; the upper bound also keeps the later cast to unsigned int
  // lossless.
  if (tiff.size() < 8 || tiff.size() > kLargestExif) return std::nullopt;
  const bool intel = tiff[0] == 'I' && tiff[1] == 'I' && tiff[2] == 42 && tiff[3] == 0;
  const bool motorola = tiff[0] == 'M' && tiff[1] == 'M' && tiff[2] == 0 && tiff[3] == 42;
  if (!intel && !motorola) return std::nullopt;
  // A fresh ExifData has no log, so libexif reports nothing anywhere.
  ExifBlock block(exif_data_new());
  if (block.data() == nullptr) return std::nullopt;
  // Both options must be cleared before loading, since libexif applies them while it parses.
  exif_data_unset_option(block.data(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(block.data(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  std::vector<std::uint8_t> withHeader(std::begin(kExifHeader), std::end(kExifHeader));
  withHeader.insert(withHeader.end(), tiff.begin(), tiff.end());
  exif_data_load_data(block.data(), withHeader.data(),
                      static_cast<unsigned int>(withHeader.size()));
  if (!hasEntries(block.data())) return std::nullopt;
  return block;
}

ExifEntry* ExifBlock::entry(ExifIfd ifd, ExifTag tag) const {
  // The entry belongs to the block and must not outlive it.
  return exif_content_get_entry(data_->ifd[ifd], tag);
}

std::vector<std::uint8_t> ExifBlock::save() const {
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data_.get(), &bytes, &size);
  // libexif allocates the buffer; owning it here frees it on both returns.
  const std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
  if (bytes == nullptr || size <= sizeof kExifHeader ||
      std::memcmp(bytes, kExifHeader, sizeof kExifHeader) != 0) {
    return {};
  }
  return {bytes + sizeof kExifHeader, bytes + size};
}

}  // namespace pixmend
