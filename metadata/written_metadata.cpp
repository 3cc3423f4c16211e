#include "metadata/written_metadata.h"

#include <exempi/xmpconsts.h>
#include <libexif/exif-mem.h>

#include <limits>
#include <optional>

#include "metadata/exif_block.h"
#include "metadata/xmp_packet.h"

namespace pixmend {
namespace {

// ---------------------------------------------------------------------------
// EXIF

void removeAllEntries(ExifContent* content) {
  while (content->count > 0) exif_content_remove_entry(content, content->entries[0]);
}

// A new entry of tag in content, in the form libexif gives the tag.
ExifEntry* addEntry(ExifContent* content, ExifTag tag) {
  ExifEntry* entry = exif_entry_new();
  if (entry == nullptr) return nullptr;
  exif_content_add_entry(content, entry);
  exif_entry_initialize(entry, tag);
  exif_entry_unref(entry);  // the content holds it
  return entry;
}

// Gives tag in content the one value, in place when the entry holds one
// SHORT it fits or one LONG, else as a new LONG entry. Returns false when
// libexif cannot make the entry.
bool setCount(ExifContent* content, ExifTag tag, std::uint32_t value, ExifByteOrder order) {
  ExifEntry* entry = exif_content_get_entry(content, tag);
  if (entry != nullptr && entry->components == 1 && entry->data != nullptr) {
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2 &&
        value <= std::numeric_limits<ExifShort>::max()) {
      exif_set_short(entry->data, order, static_cast<ExifShort>(value));
      return true;
    }
    if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
      exif_set_long(entry->data, order, value);
      return true;
    }
  }
  if (entry != nullptr) exif_content_remove_entry(content, entry);
  entry = addEntry(content, tag);
  if (entry == nullptr) return false;
  if (entry->format != EXIF_FORMAT_LONG || entry->size < 4 || entry->data == nullptr) {
    exif_content_remove_entry(content, entry);
    return false;
  }
  exif_set_long(entry->data, order, value);
  return true;
}

// Orientation 1 in place of whatever the entry said.
void setUpright(ExifContent* content, ExifByteOrder order) {
  ExifEntry* entry = exif_content_get_entry(content, EXIF_TAG_ORIENTATION);
  if (entry == nullptr) return;
  if (entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->size >= 2 &&
      entry->data != nullptr) {
    exif_set_short(entry->data, order, 1);
    return;
  }
  // A malformed entry is written anew rather than left for a viewer to
  // misread.
  exif_content_remove_entry(content, entry);
  entry = addEntry(content, EXIF_TAG_ORIENTATION);
  if (entry == nullptr) return;
  if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2 && entry->data != nullptr) {
    exif_set_short(entry->data, order, 1);
  } else {
    exif_content_remove_entry(content, entry);
  }
}

// IFD1 describes the thumbnail and nothing else; libexif writes the IFD
// while it has entries or the thumbnail's bytes.
void dropThumbnail(ExifData* data) {
  removeAllEntries(data->ifd[EXIF_IFD_1]);
  if (data->data != nullptr) {
    // exif_data_new allocates with libexif's default allocator.
    ExifMem* memory = exif_mem_new_default();
    exif_mem_free(memory, data->data);
    exif_mem_unref(memory);
    data->data = nullptr;
  }
  data->size = 0;
}

bool hasEntries(const ExifData* data) {
  for (const ExifContent* content : data->ifd) {
    if (content != nullptr && content->count > 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// XMP

// IPTC's extension schema, which Exempi has no constant for.
constexpr char kIptcExtension[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

struct XmpProperty {
  const char* schema;
  const char* name;
};

// The names of places a packet may give besides exif:GPS's coordinates.
const XmpProperty kXmpPlaceNames[] = {
    {NS_PHOTOSHOP, "City"},
    {NS_PHOTOSHOP, "State"},
    {NS_PHOTOSHOP, "Country"},
    {NS_IPTC4XMP, "Location"},
    {NS_IPTC4XMP, "CountryCode"},
    {kIptcExtension, "LocationCreated"},
    {kIptcExtension, "LocationShown"},
};

bool isGpsProperty(const std::string& name) {
  const std::size_t colon = name.find(':');
  const std::string_view local = colon == std::string::npos
                                     ? std::string_view(name)
                                     : std::string_view(name).substr(colon + 1);
  return local.starts_with("GPS");
}

bool removeGiven(XmpPacket& packet, const char* schema, const char* name) {
  if (!packet.has(schema, name)) return false;
  packet.remove(schema, name);
  return true;
}

}  // namespace

std::vector<std::uint8_t> exifToWrite(std::span<const std::uint8_t> tiff, int width, int height,
                                      KeptMetadata kept) {
  if (kept == KeptMetadata::None) return {};
  const std::optional<ExifBlock> block = ExifBlock::open(tiff);
  if (!block) return {};
  ExifData* data = block->data();
  const ExifByteOrder order = block->byteOrder();

  // The pixels are written upright.
  setUpright(data->ifd[EXIF_IFD_0], order);
  // EXIF asks for the written size in the EXIF IFD of a compressed picture;
  // a block without an EXIF IFD gets none for it.
  ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
  if (exif->count > 0) {
    setCount(exif, EXIF_TAG_PIXEL_X_DIMENSION, static_cast<std::uint32_t>(width), order);
    setCount(exif, EXIF_TAG_PIXEL_Y_DIMENSION, static_cast<std::uint32_t>(height), order);
  }
  dropThumbnail(data);
  if (kept == KeptMetadata::AllButLocation) removeAllEntries(data->ifd[EXIF_IFD_GPS]);

  if (!hasEntries(data)) return {};
  return block->save();
}

std::string xmpToWrite(std::string_view packet, int width, int height, KeptMetadata kept) {
  if (kept == KeptMetadata::None) return {};
  std::optional<XmpPacket> xmp = XmpPacket::parse(packet);
  if (!xmp) return {};

  bool changed = false;
  // A given property is set only where it differs, so that a packet that is
  // already right is written as it came.
  const auto correct = [&](const char* schema, const char* name, const std::string& value) {
    if (!xmp->has(schema, name) || xmp->value(schema, name) == value) return;
    xmp->set(schema, name, value);
    changed = true;
  };
  correct(NS_TIFF, "Orientation", "1");
  correct(NS_EXIF, "PixelXDimension", std::to_string(width));
  correct(NS_EXIF, "PixelYDimension", std::to_string(height));
  changed |= removeGiven(*xmp, NS_XAP, "Thumbnails");
  if (kept == KeptMetadata::AllButLocation) {
    for (const std::string& name : xmp->propertiesOf(NS_EXIF)) {
      if (isGpsProperty(name)) changed |= removeGiven(*xmp, NS_EXIF, name.c_str());
    }
    for (const XmpProperty& place : kXmpPlaceNames) {
      changed |= removeGiven(*xmp, place.schema, place.name);
    }
  }

  if (!changed) return std::string(packet);
  if (xmp->empty()) return {};
  return xmp->serialize();
}

SharedMetadata metadataToWrite(const SharedMetadata& metadata, int width, int height,
                               KeptMetadata kept) {
  if (metadata == nullptr) return nullptr;
  ImageMetadata written;
  written.iccProfile = metadata->iccProfile;
  if (!metadata->exif.empty()) written.exif = exifToWrite(metadata->exif, width, height, kept);
  if (!metadata->xmp.empty()) written.xmp = xmpToWrite(metadata->xmp, width, height, kept);
  if (written == *metadata) return metadata;
  return shareMetadata(std::move(written));
}

}  // namespace pixmend
