#include "metadata/photo_details.h"

#include <libexif/exif-utils.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace pixmend {
namespace {

// Longer texts are cut here: a camera's names are a few dozen characters,
// and a crafted block must not make the information dialog miles wide.
constexpr std::size_t kLongestText = 256;

// The GPS IFD's tags share their numbers with the interoperability IFD's,
// so libexif names them as macros of plain numbers.
constexpr auto kGpsLatitudeRef = static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF);
constexpr auto kGpsLatitude = static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE);
constexpr auto kGpsLongitudeRef = static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF);
constexpr auto kGpsLongitude = static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE);

// An entry of the tag in the first of the IFDs that has one. Writers put
// some tags in the other main IFD than the standard says.
ExifEntry* findEntry(const ExifBlock& block, ExifTag tag,
                     std::initializer_list<ExifIfd> ifds = {EXIF_IFD_EXIF, EXIF_IFD_0}) {
  for (const ExifIfd ifd : ifds) {
    if (ExifEntry* entry = block.entry(ifd, tag)) return entry;
  }
  return nullptr;
}

// Whether the entry is of the format and holds at least `count` values of it.
bool holds(const ExifEntry* entry, ExifFormat format, unsigned long count) {
  return entry != nullptr && entry->format == format && entry->data != nullptr &&
         entry->components >= count &&
         entry->size >= std::uint64_t{count} * exif_format_get_size(format);
}

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// The readableText of an ASCII entry, up to its first NUL; empty for an
// entry of another format.
std::string textOf(const ExifEntry* entry) {
  if (!holds(entry, EXIF_FORMAT_ASCII, 1)) return {};
  const std::string_view raw(reinterpret_cast<const char*>(entry->data), entry->size);
  return readableText(raw.substr(0, raw.find('\0')));
}

// Value `index` of a RATIONAL (or SRATIONAL) entry; nullopt for another
// format, a missing value or a zero denominator.
std::optional<double> rationalOf(const ExifEntry* entry, ExifByteOrder order,
                                 unsigned long index = 0) {
  if (holds(entry, EXIF_FORMAT_RATIONAL, index + 1)) {
    const ExifRational r = exif_get_rational(entry->data + 8 * index, order);
    if (r.denominator == 0) return std::nullopt;
    return static_cast<double>(r.numerator) / r.denominator;
  }
  if (holds(entry, EXIF_FORMAT_SRATIONAL, index + 1)) {
    const ExifSRational r = exif_get_srational(entry->data + 8 * index, order);
    if (r.denominator == 0) return std::nullopt;
    return static_cast<double>(r.numerator) / r.denominator;
  }
  return std::nullopt;
}

// The first value of a SHORT or LONG entry.
std::optional<std::uint32_t> integerOf(const ExifEntry* entry, ExifByteOrder order) {
  if (holds(entry, EXIF_FORMAT_SHORT, 1)) return exif_get_short(entry->data, order);
  if (holds(entry, EXIF_FORMAT_LONG, 1)) return exif_get_long(entry->data, order);
  return std::nullopt;
}

// value with at most `places` decimals, trailing zeros dropped ("2.8", "8").
std::string decimalText(double value, int places) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (error != std::errc()) return {};
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

bool isDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int numberAt(std::string_view text, std::size_t at, std::size_t length) {
  int value = 0;
  for (const char c : text.substr(at, length)) value = value * 10 + (c - '0');
  return value;
}

// "YYYY:MM:DD HH:MM:SS" as "YYYY-MM-DD HH:MM:SS"; empty for anything else,
// the blanks and zeros of an unknown date included.
std::string dateText(std::string_view text) {
  if (text.size() != 19) return {};
  for (const std::size_t at : {0, 5, 8, 11, 14, 17}) {
    if (!isDigits(text.substr(at, at == 0 ? 4 : 2))) return {};
  }
  const auto separator = [&](std::size_t at, std::string_view allowed) {
    return allowed.find(text[at]) != std::string_view::npos;
  };
  if (!separator(4, ":-") || !separator(7, ":-") || !separator(10, " T") || !separator(13, ":") ||
      !separator(16, ":")) {
    return {};
  }
  const int month = numberAt(text, 5, 2), day = numberAt(text, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || numberAt(text, 11, 2) > 23 ||
      numberAt(text, 14, 2) > 59 || numberAt(text, 17, 2) > 60) {
    return {};
  }
  std::string date(text);
  date[4] = date[7] = '-';
  date[10] = ' ';
  return date;
}

// "+09:00" as it stands; empty for anything else.
std::string offsetText(std::string_view text) {
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' ||
      !isDigits(text.substr(1, 2)) || !isDigits(text.substr(4, 2)) || numberAt(text, 1, 2) > 14 ||
      numberAt(text, 4, 2) > 59) {
    return {};
  }
  return std::string(text);
}

std::string dateTakenOf(const ExifBlock& block) {
  const struct {
    ExifTag date;
    ExifTag offset;
  } sources[] = {{EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_TAG_OFFSET_TIME_ORIGINAL},
                 {EXIF_TAG_DATE_TIME, EXIF_TAG_OFFSET_TIME}};
  for (const auto& source : sources) {
    const std::string date = dateText(textOf(findEntry(block, source.date)));
    if (!date.empty()) return date + offsetText(textOf(findEntry(block, source.offset)));
  }
  return {};
}

std::string lensOf(const ExifBlock& block) {
  const std::string make = textOf(findEntry(block, EXIF_TAG_LENS_MAKE));
  const std::string model = textOf(findEntry(block, EXIF_TAG_LENS_MODEL));
  if (make.empty() || model.empty()) return make.empty() ? model : make;
  const bool named = model.size() >= make.size() &&
                     std::equal(make.begin(), make.end(), model.begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                     });
  return named ? model : make + " " + model;
}

std::string exposureTimeOf(const ExifBlock& block) {
  const auto seconds = rationalOf(findEntry(block, EXIF_TAG_EXPOSURE_TIME), block.byteOrder());
  if (!seconds || !(*seconds > 0)) return {};
  // Short times as the fractions cameras are set to, longer ones in tenths.
  if (*seconds < 0.25001) return "1/" + decimalText(std::round(1 / *seconds), 0) + " s";
  return decimalText(*seconds, 1) + " s";
}

std::string apertureOf(const ExifBlock& block) {
  const ExifByteOrder order = block.byteOrder();
  std::optional<double> number = rationalOf(findEntry(block, EXIF_TAG_FNUMBER), order);
  if (!number || !(*number > 0)) {
    // The APEX value: f-number = 2^(Av/2). Av 0-32 spans f/1 to f/65536.
    const auto apex = rationalOf(findEntry(block, EXIF_TAG_APERTURE_VALUE), order);
    number = apex && *apex >= 0 && *apex <= 32 ? std::optional(std::exp2(*apex / 2)) : std::nullopt;
  }
  if (!number || !(*number > 0)) return {};
  return "f/" + decimalText(*number, 1);
}

std::string isoOf(const ExifBlock& block) {
  const ExifByteOrder order = block.byteOrder();
  std::optional<std::uint32_t> iso = integerOf(findEntry(block, EXIF_TAG_ISO_SPEED_RATINGS), order);
  // The SHORT field tops out at 65535; higher speeds stand in the EXIF 2.3 fields.
  if (iso == 65535u) {
    for (const ExifTag tag : {EXIF_TAG_RECOMMENDED_EXPOSURE_INDEX, EXIF_TAG_ISO_SPEED}) {
      const auto exact = integerOf(findEntry(block, tag), order);
      if (exact && *exact > 65535u) {
        iso = exact;
        break;
      }
    }
  }
  if (!iso || *iso == 0) return {};
  return std::to_string(*iso);
}

std::string focalLengthOf(const ExifBlock& block) {
  const auto length = rationalOf(findEntry(block, EXIF_TAG_FOCAL_LENGTH), block.byteOrder());
  if (!length || !(*length > 0)) return {};
  return decimalText(*length, 1) + " mm";
}

// One coordinate from its degrees, minutes and seconds and its ref ("N" or
// "S", "E" or "W"): within the limit, minutes and seconds below 60.
std::optional<double> coordinateOf(const ExifBlock& block, ExifTag valueTag, ExifTag refTag,
                                   char positive, char negative, double limit) {
  const ExifEntry* value = block.entry(EXIF_IFD_GPS, valueTag);
  const std::string ref = textOf(block.entry(EXIF_IFD_GPS, refTag));
  if (ref.size() != 1) return std::nullopt;
  const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(ref[0])));
  if (side != positive && side != negative) return std::nullopt;
  if (value == nullptr || value->format != EXIF_FORMAT_RATIONAL) return std::nullopt;
  double parts[3];
  for (unsigned long i = 0; i < 3; ++i) {
    const auto part = rationalOf(value, block.byteOrder(), i);
    if (!part) return std::nullopt;
    parts[i] = *part;
  }
  if (parts[0] > limit || parts[1] >= 60 || parts[2] >= 60) return std::nullopt;
  const double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  if (degrees > limit) return std::nullopt;
  return side == negative ? -degrees : degrees;
}

std::optional<GeoLocation> locationOf(const ExifBlock& block) {
  const auto latitude = coordinateOf(block, kGpsLatitude, kGpsLatitudeRef, 'N', 'S', 90);
  const auto longitude = coordinateOf(block, kGpsLongitude, kGpsLongitudeRef, 'E', 'W', 180);
  if (!latitude || !longitude) return std::nullopt;
  return GeoLocation{*latitude, *longitude};
}

}  // namespace

PhotoDetails readPhotoDetails(const ExifBlock& block) {
  PhotoDetails details;
  details.dateTaken = dateTakenOf(block);
  details.make = textOf(findEntry(block, EXIF_TAG_MAKE, {EXIF_IFD_0, EXIF_IFD_EXIF}));
  details.model = textOf(findEntry(block, EXIF_TAG_MODEL, {EXIF_IFD_0, EXIF_IFD_EXIF}));
  details.lens = lensOf(block);
  details.exposureTime = exposureTimeOf(block);
  details.aperture = apertureOf(block);
  details.iso = isoOf(block);
  details.focalLength = focalLengthOf(block);
  details.location = locationOf(block);
  return details;
}

PhotoDetails readPhotoDetails(std::span<const std::uint8_t> exif) {
  const std::optional<ExifBlock> block = ExifBlock::open(exif);
  return block ? readPhotoDetails(*block) : PhotoDetails{};
}

std::string readableText(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t length = utf8Length(raw, i);
    if (length == 0) return {};
    if (text.size() + length > kLongestText) break;
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7F) {
      text += ' ';
    } else {
      text.append(raw.substr(i, length));
    }
    i += length;
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string degreesText(double degrees) {
  // Rounded first, so that a value just below zero does not show as "-0.000000".
  double rounded = std::round(degrees * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace pixmend
