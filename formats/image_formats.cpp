/*
 * Keeps one static table of formats and answers from it which type an extension means, which
 * functions read or write a file, and what the file dialogs offer. The small functions at the top
 * adapt the codecs to the common signatures that the table stores. Row order matters: it sets the
 * order of the dialog filters, and saveFormatAt turns a position among the save filters back into
 * a row. The table and the extension lookup are built on first use and not changed afterwards, so
 * pointers into them stay valid.
 */
#include "formats/image_formats.h"

#include <algorithm>
#include <cctype>

#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_image.h"
#include "formats/heif/heif_reader.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/mag/mag_image.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"

namespace pixmend {

namespace {

constexpr std::string_view kReadableImagesCaption = "読み込み可能な画像";
constexpr std::string_view kAllFilesFilter = "すべてのファイル (*)";

// The readers share one signature so that a table row can hold any of them. An unnamed options
// parameter means that the read options have no effect on that format.
Bitmap readBmp(const std::string& path, const ReadOptions&) { return readBmpFile(path); }

Bitmap readPng(const std::string& path, const ReadOptions&) { return readPngFile(path); }

Bitmap readJpeg(const std::string& path, const ReadOptions& options) {
  return readJpegFile(path, options.autoOrient);
}

ReducedPicture readReducedJpeg(const std::string& path, const ReadOptions& options,
                               const LeastExtent& least) {
  return readReducedJpegFile(path, options.autoOrient, least);
}

// The first-frame readers fill the last column of the rows that hold frames; the other rows have
// nullptr there.
Bitmap readFirstPng(const std::string& path, const ReadOptions&) { return readFirstPngFrame(path); }

Bitmap readFirstGif(const std::string& path, const ReadOptions&) { return readFirstGifFrame(path); }

Bitmap readFirstWebp(const std::string& path, const ReadOptions&) {
  return readFirstWebpFrame(path);
}

Bitmap readMag(const std::string& path, const ReadOptions&) {
  TMAGImage image;
  image.readFile(path);
  return image.toBitmap();
}

Bitmap readGif(const std::string& path, const ReadOptions&) {
  TGIFImage image;
  image.readFile(path);
  return image.toBitmap();
}

Bitmap readWebp(const std::string& path, const ReadOptions&) { return readWebpFile(path); }

Bitmap readTiff(const std::string& path, const ReadOptions& options) {
  return readTiffFile(path, options.autoOrient);
}

// HEIF and AVIF pictures carry their turns in the container, not in EXIF;
// they are always applied.
Bitmap readHeif(const std::string& path, const ReadOptions&) { return readHeifFile(path); }

void writeBmp(const Bitmap& bitmap, const std::string& path, const WriteOptions&) {
  writeBmpFile(bitmap, path);
}

void writePng(const Bitmap& bitmap, const std::string& path, const WriteOptions&) {
  writePngFile(bitmap, path);
}

void writeJpeg(const Bitmap& bitmap, const std::string& path, const WriteOptions& options) {
  writeJpegFile(bitmap, path, options.jpegQuality, options.progressiveEncoding);
}

void writeGif(const Bitmap& bitmap, const std::string& path, const WriteOptions&) {
  TGIFImage image;
  image.importBitmap(bitmap);
  image.writeFile(path);
}

// There is no separate WebP quality: the JPEG setting is passed on, together with the lossless
// switch.
void writeWebp(const Bitmap& bitmap, const std::string& path, const WriteOptions& options) {
  writeWebpFile(bitmap, path, options.jpegQuality, options.lossless);
}

// A null writer marks a format that can only be read, and writableFormats filters on it. A new row
// also changes the dialog filters, and one with a writer shifts the save filter positions of the
// writable rows below it.
const std::vector<ImageFormat>& formatTable() {
  // Type, label, extensions, MIME types, caption, matches prefixes, reader,
  // writer, holds a profile, holds alpha, holds frames, reduced reader,
  // first-frame reader; one row a line.
  // clang-format off
  static const std::vector<ImageFormat> kFormats = {
      {kImagePng, "PNG", {".png"}, {"image/png"}, "Portable Network Graphics", true, readPng, writePng, true, true, true, nullptr, readFirstPng},
      {kImageJpeg, "JPEG", {".jpg", ".jpe", ".jpeg"}, {"image/jpeg"}, "JPEG イメージファイル", true, readJpeg, writeJpeg, true, false, false, readReducedJpeg, nullptr},
      {kImageBmp, "BMP", {".bmp"}, {"image/bmp"}, "ビットマップ", true, readBmp, writeBmp, false, true, false, nullptr, nullptr},
      {kImageMag, "MAG", {".mag"}, {"image/x-mag"}, "MAG", true, readMag, nullptr, false, false, false, nullptr, nullptr},
      {kImageGif, "GIF", {".gif"}, {"image/gif"}, "GIF compatible RLE compression", true, readGif, writeGif, false, true, true, nullptr, readFirstGif},
      {kImageWebp, "WebP", {".webp"}, {"image/webp"}, "WebP イメージファイル", false, readWebp, writeWebp, true, true, true, nullptr, readFirstWebp},
      {kImageTiff, "TIFF", {".tif", ".tiff"}, {"image/tiff"}, "TIFF イメージファイル", false, readTiff, nullptr, false, false, false, nullptr, nullptr},
      {kImageHeif, "HEIC/HEIF", {".heic", ".heif", ".hif"}, {"image/heic", "image/heif"}, "HEIF イメージファイル", false, readHeif, nullptr, false, false, false, nullptr, nullptr},
      {kImageAvif, "AVIF", {".avif"}, {"image/avif"}, "AVIF イメージファイル", false, readHeif, nullptr, false, false, false, nullptr, nullptr},
  };
  // clang-format on
  return kFormats;
}

// The lookup text with, for each of its positions, the type whose extension
// starts there (kImageUnknown inside an extension).
struct ExtensionLookup {
  std::string text;
  std::vector<ImageType> typeAt;
};

// Joins the extensions of the prefix-matching formats into one string, in the order of their type
// values rather than of the table. That order counts, because a search takes the first hit: a
// prefix shared by two formats goes to the one with the lower type value.
const ExtensionLookup& extensionLookup() {
  static const ExtensionLookup kLookup = [] {
    std::vector<const ImageFormat*> byType;
    for (const ImageFormat& format : formatTable()) byType.push_back(&format);
    std::ranges::sort(byType, {}, &ImageFormat::type);
    ExtensionLookup lookup;
    for (const ImageFormat* format : byType) {
      if (!format->matchesPrefixes) continue;
      for (std::string_view extension : format->extensions) {
        lookup.typeAt.push_back(format->type);
        // Keeps typeAt as long as text, so that a position found in text is a valid index here.
        // For ".png" it holds kImagePng followed by three times kImageUnknown.
        lookup.typeAt.resize(lookup.typeAt.size() + extension.size() - 1, kImageUnknown);
        lookup.text += extension;
      }
    }
    return lookup;
  }();
  return kLookup;
}

// "*.jpg *.jpe *.jpeg"
std::string patternsOf(const ImageFormat& format) {
  std::string patterns;
  for (std::string_view extension : format.extensions) {
    if (!patterns.empty()) patterns += ' ';
    patterns += '*';
    patterns += extension;
  }
  return patterns;
}

std::string filterText(std::string_view caption, std::string_view patterns) {
  return std::string(caption) + " (" + std::string(patterns) + ")";
}

// The rows with a writer, in table order: PNG, JPEG, BMP, GIF and WebP. The save dialog's filters
// and its filter index both rest on this order.
std::vector<const ImageFormat*> writableFormats() {
  std::vector<const ImageFormat*> formats;
  for (const ImageFormat& format : formatTable()) {
    if (format.write != nullptr) formats.push_back(&format);
  }
  return formats;
}

}  // namespace

std::span<const ImageFormat> imageFormats() { return formatTable(); }

const ImageFormat* imageFormatOf(ImageType type) {
  for (const ImageFormat& format : formatTable()) {
    if (format.type == type) return &format;
  }
  return nullptr;
}

const std::string& extensionLookupText() { return extensionLookup().text; }

// Case counts here, unlike in saveFormatOfExtension: ".PNG" is unknown. Formats that match
// prefixes accept a shortened extension, so ".jp" gives JPEG, while the others need the whole one,
// so ".tif" gives TIFF and ".ti" nothing.
ImageType imageTypeOfExtension(std::string_view extension) {
  // An empty string would be found at position 0 and pass for the first format in the lookup text.
  if (extension.empty()) return kImageUnknown;
  const ExtensionLookup& lookup = extensionLookup();
  const std::size_t at = lookup.text.find(extension);
  // A hit inside an extension also ends the search: "png" without its dot is found at the "p" of
  // ".png", where typeAt holds kImageUnknown.
  if (at != std::string::npos) return lookup.typeAt[at];
  for (const ImageFormat& format : formatTable()) {
    if (!format.matchesPrefixes &&
        std::ranges::find(format.extensions, extension) != format.extensions.end())
      return format.type;
  }
  return kImageUnknown;
}

std::vector<std::string> openDialogFilters() {
  std::string readable;
  // The first entry is held open for the filter of all readable images, whose patterns are
  // complete only after the loop.
  std::vector<std::string> filters(1);
  for (const ImageFormat& format : formatTable()) {
    const std::string patterns = patternsOf(format);
    readable += (readable.empty() ? "" : " ") + patterns;
    filters.push_back(filterText(format.caption, patterns));
  }
  filters.front() = filterText(kReadableImagesCaption, readable);
  filters.emplace_back(kAllFilesFilter);
  return filters;
}

// Offers a single pattern per format, the extension that writtenExtension gives, where the open
// dialog lists them all.
std::vector<std::string> saveDialogFilters() {
  std::vector<std::string> filters;
  for (const ImageFormat* format : writableFormats()) {
    filters.push_back(filterText(format->caption, "*" + std::string(format->writtenExtension())));
  }
  return filters;
}

// The index counts from 1 in the order of saveDialogFilters: 1 is PNG and 5 is WebP, while 0 and 6
// give nullptr. The returned pointer leads into the static table, so it outlives the local vector.
const ImageFormat* saveFormatAt(int filterIndex) {
  const std::vector<const ImageFormat*> formats = writableFormats();
  if (filterIndex < 1 || filterIndex > static_cast<int>(formats.size())) return nullptr;
  return formats[filterIndex - 1];
}

// The whole extension must match, in either case: ".JPG" gives JPEG, ".jp" gives nullptr. So does
// ".tif", since TIFF has no writer.
const ImageFormat* saveFormatOfExtension(std::string_view extension) {
  const auto same = [extension](std::string_view known) {
    return std::ranges::equal(extension, known, [](char a, char b) {
      // The casts are needed because tolower is undefined for negative values other than EOF,
      // which a plain char can hold for bytes above 127.
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (const ImageFormat* format : writableFormats()) {
    if (std::ranges::any_of(format->extensions, same)) return format;
  }
  return nullptr;
}

// Lists every spelling of a writable format, so JPEG contributes three entries.
std::vector<std::string_view> writableExtensions() {
  std::vector<std::string_view> extensions;
  for (const ImageFormat* format : writableFormats())
    extensions.insert(extensions.end(), format->extensions.begin(), format->extensions.end());
  return extensions;
}

std::vector<std::string_view> readableMediaTypes() {
  std::vector<std::string_view> types;
  for (const ImageFormat& format : formatTable()) {
    for (std::string_view type : format.mediaTypes)
      if (std::ranges::find(types, type) == types.end()) types.push_back(type);
  }
  return types;
}

}  // namespace pixmend
