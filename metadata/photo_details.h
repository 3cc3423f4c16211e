#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "metadata/exif_block.h"

namespace pixmend {

// A place on the earth in decimal degrees, north and east positive.
struct GeoLocation {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GeoLocation&, const GeoLocation&) = default;
};

// How a photo was taken, as its EXIF block tells it, in texts people read.
// A field the block lacks, or holds in a form that cannot be right (a text
// that is no text, a zero denominator, a number out of range), is absent:
// an empty text, no location. Texts hold no control characters.
struct PhotoDetails {
  // "2024-05-01 10:20:30", with the offset from UTC ("+09:00") when the
  // block gives it: DateTimeOriginal, else DateTime.
  std::string dateTaken;
  std::string make;   // the camera's maker
  std::string model;  // the camera's model
  // LensModel, with LensMake before it unless the model already names it.
  std::string lens;
  std::string exposureTime;  // "1/250 s", "0.5 s", "30 s"
  std::string aperture;      // "f/2.8": FNumber, else ApertureValue
  std::string iso;           // "400"
  std::string focalLength;   // "50 mm"
  // From the GPS IFD's latitude and longitude with their N/S and E/W refs.
  std::optional<GeoLocation> location;

  friend bool operator==(const PhotoDetails&, const PhotoDetails&) = default;
};

PhotoDetails readPhotoDetails(const ExifBlock& block);
// The details of an EXIF block as ImageMetadata keeps it; none when the
// bytes do not open as one.
PhotoDetails readPhotoDetails(std::span<const std::uint8_t> exif);

// A text from a file as the details show it: control characters made
// spaces, the ends trimmed, cut to at most 256 bytes; empty when it is not
// UTF-8.
std::string readableText(std::string_view raw);

// A coordinate in decimal degrees with six places ("35.681236", about a
// tenth of a metre), the same in every locale.
std::string degreesText(double degrees);

}  // namespace pixmend
