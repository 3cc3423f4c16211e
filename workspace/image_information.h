#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "metadata/photo_details.h"

namespace pixmend {

// One line of what the information dialog tells about a picture.
struct InformationRow {
  // The field's key, stable English ("date-taken"): pixmend-cli info
  // --metadata prints the photo's fields under these keys.
  std::string key;
  // The caption the dialog shows ("撮影日時").
  std::string label;
  std::string value;

  friend bool operator==(const InformationRow&, const InformationRow&) = default;
};

// What "画像情報…" shows about the current document.
struct ImageInformation {
  // In the dialog's order; a field the picture lacks has no row.
  std::vector<InformationRow> rows;
  // Where the photo was taken, when its EXIF block says.
  std::optional<GeoLocation> location;
  // A public map at location, an https address; empty without one.
  std::string mapAddress;
};

// The rows of the photo's own fields, in order: date-taken, make, model,
// lens, exposure-time, aperture, iso, focal-length, location ("35.681236,
// 139.767125", north and east positive). Only the fields the details hold.
std::vector<InformationRow> photoDetailRows(const PhotoDetails& details);

// What the picture's EXIF block tells; nothing for a picture without one.
PhotoDetails photoDetailsOf(const Bitmap& picture);

// The information of a picture read from path (empty for one with no file,
// such as a pasted one): the file's full path and size, the picture's size
// and layout, its colour profile, then photoDetailRows of its EXIF block.
ImageInformation informationOf(const std::string& path, const Bitmap& picture);

// The size of the file in bytes; nullopt when there is no such file.
std::optional<std::uintmax_t> fileSizeOf(const std::string& path);

// The name of the colour profile the picture carries: nullopt when it
// carries none or one that cannot be used, and its pixels count as sRGB;
// empty for a profile without a name.
std::optional<std::string> profileNameOf(const Bitmap& picture);

// The address of a public map centred on location.
std::string mapAddressOf(const GeoLocation& location);

}  // namespace pixmend
