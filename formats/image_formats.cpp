#include "formats/image_formats.h"

#include <algorithm>
#include <cctype>

#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_image.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/mag/mag_image.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"

namespace pixmend {

namespace {

constexpr std::string_view kReadableImagesCaption = "読み込み可能な画像";
constexpr std::string_view kAllFilesFilter = "すべてのファイル (*)";

Bitmap readMag(const std::string& path) {
  TMAGImage image;
  image.readFile(path);
  return image.toBitmap();
}

Bitmap readGif(const std::string& path) {
  TGIFImage image;
  image.readFile(path);
  return image.toBitmap();
}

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

const std::vector<ImageFormat>& formatTable() {
  // Type, extensions, caption, listed in the open dialog, reader, writer; one
  // row a line.
  // clang-format off
  static const std::vector<ImageFormat> kFormats = {
      {kImagePng, {".png"}, "Portable Network Graphics", true, readPngFile, writePng},
      {kImageJpeg, {".jpg", ".jpe", ".jpeg"}, "JPEG イメージファイル", true, readJpegFile, writeJpeg},
      {kImageBmp, {".bmp"}, "ビットマップ", true, readBmpFile, writeBmp},
      {kImageMag, {".mag"}, "MAG", true, readMag, nullptr},
      {kImageGif, {".gif"}, "GIF compatible RLE compression", false, readGif, writeGif},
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

const ExtensionLookup& extensionLookup() {
  static const ExtensionLookup kLookup = [] {
    std::vector<const ImageFormat*> byType;
    for (const ImageFormat& format : formatTable()) byType.push_back(&format);
    std::ranges::sort(byType, {}, &ImageFormat::type);
    ExtensionLookup lookup;
    for (const ImageFormat* format : byType) {
      for (std::string_view extension : format->extensions) {
        lookup.typeAt.push_back(format->type);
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

ImageType imageTypeOfExtension(std::string_view extension) {
  if (extension.empty()) return kImageUnknown;
  const ExtensionLookup& lookup = extensionLookup();
  const std::size_t at = lookup.text.find(extension);
  return at == std::string::npos ? kImageUnknown : lookup.typeAt[at];
}

std::vector<std::string> openDialogFilters() {
  std::string readable;
  std::vector<std::string> filters(1);
  for (const ImageFormat& format : formatTable()) {
    if (!format.inOpenDialog) continue;
    const std::string patterns = patternsOf(format);
    readable += (readable.empty() ? "" : " ") + patterns;
    filters.push_back(filterText(format.caption, patterns));
  }
  filters.front() = filterText(kReadableImagesCaption, readable);
  filters.emplace_back(kAllFilesFilter);
  return filters;
}

std::vector<std::string> saveDialogFilters() {
  std::vector<std::string> filters;
  for (const ImageFormat* format : writableFormats()) {
    filters.push_back(filterText(format->caption, "*" + std::string(format->writtenExtension())));
  }
  return filters;
}

const ImageFormat* saveFormatAt(int filterIndex) {
  const std::vector<const ImageFormat*> formats = writableFormats();
  if (filterIndex < 1 || filterIndex > static_cast<int>(formats.size())) return nullptr;
  return formats[filterIndex - 1];
}

const ImageFormat* saveFormatOfExtension(std::string_view extension) {
  const auto same = [extension](std::string_view known) {
    return std::ranges::equal(extension, known, [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (const ImageFormat* format : writableFormats()) {
    if (std::ranges::any_of(format->extensions, same)) return format;
  }
  return nullptr;
}

}  // namespace pixmend
