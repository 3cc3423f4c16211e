#include "fuzz/reader_inputs.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "colour/colour_conversion.h"
#include "colour/colour_profile.h"
#include "core/animation.h"
#include "core/bitmap.h"
#include "core/error.h"
#include "core/orientation.h"
#include "core/pixel_limit.h"
#include "core/pixel_rows.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_compositor.h"
#include "formats/gif/gif_decoder.h"
#include "formats/gif/gif_image.h"
#include "formats/heif/heif_reader.h"
#include "formats/jpeg/exif_orientation.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/mag/mag_image.h"
#include "formats/png/apng_reader.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "formats/png/png_stream.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"
#include "metadata/exif_block.h"
#include "metadata/photo_details.h"

namespace pixmend::fuzz {

namespace {

std::uint32_t bigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<std::uint8_t> colours(const Bitmap& bitmap) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRow(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), row.data());
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

// Every pixel's straight alpha.
std::vector<std::uint8_t> alphas(const Bitmap& bitmap) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRowWithAlpha(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), row.data());
    for (std::size_t x = 3; x < row.size(); x += 4) all.push_back(row[x]);
  }
  return all;
}

// Blue, green, red, alpha of every pixel, the colour of a transparent one
// cleared: it means nothing, and encoders may change it.
std::vector<std::uint8_t> visiblePixels(const Bitmap& bitmap) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRowWithAlpha(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), row.data());
    for (std::size_t i = 0; i < row.size(); i += 4)
      if (row[i + 3] == 0) row[i] = row[i + 1] = row[i + 2] = 0;
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

}  // namespace

void feedBmpReader(Input data) {
  Bitmap bitmap = readBmpData(data);
  // Touch what a reader's result is used for: conversion and writing.
  volatile std::uint32_t sink = bitmap.transparentColour();
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= (1 << 22)) {
    sink = sink + static_cast<std::uint32_t>(bmpFileData(bitmap).size());
    bitmap.setPixelFormat(PixelFormat::Format24Bit);
    sink = sink + bitmap.row(0)[0];
  }
}

void feedPngReader(Input data) {
  // Pictures declared larger than 16 million pixels only test the allocator
  // (the header is refused or the block taken unfilled); they are passed
  // over to keep the runs fast.
  if (data.size() >= 24 &&
      std::uint64_t{bigEndian(data.data() + 16)} * bigEndian(data.data() + 20) > (1u << 24)) {
    return;
  }
  const Bitmap bitmap = readPngData(data);
  volatile std::uint32_t sink = bitmap.transparentColour();
  // The first frame read alone, when it can be, is the whole read's first.
  if (bitmap.isAnimated()) {
    PngMemoryInputStream stream(data);
    TPNGObject png;
    png.readFromStream(stream);
    const Bitmap first = firstPngFrameOf(png);
    if (!first.isEmpty() && visiblePixels(first) != visiblePixels(frameOf(bitmap, 0))) std::abort();
  }
  // A picture that reads is written again and read back, which must give the
  // same pixels and the same EXIF and XMP. Its profile comes back too, unless
  // it is one the colour image written cannot carry (a grey picture's): then
  // the pixels come back in sRGB.
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= (1 << 20)) {
    const std::vector<std::uint8_t> file = pngFileData(bitmap);
    const Bitmap back = readPngData(file);
    Bitmap expected = bitmap;
    if (back.iccProfile() != bitmap.iccProfile()) convertToSrgb(expected);
    if (colours(back) != colours(expected) || back.pixelFormat() != expected.pixelFormat() ||
        !back.iccProfile().empty() != !expected.iccProfile().empty()) {
      std::abort();
    }
    // Alpha comes back as it was; a grey picture's colour key comes back as
    // a clear palette entry instead, so only the colours are compared there.
    if (!bitmap.transparent() && alphas(back) != alphas(expected)) std::abort();
    const ImageMetadata none;
    const ImageMetadata& had = bitmap.metadata() ? *bitmap.metadata() : none;
    const ImageMetadata& got = back.metadata() ? *back.metadata() : none;
    if (got.exif != had.exif || got.xmp != had.xmp) std::abort();
    sink = sink + static_cast<std::uint32_t>(file.size());
  }
}

void feedJpegReader(Input data) {
  if (data.size() < 2) return;
  const Input stream = data.first(data.size() - 1);
  const bool quantized = (data.back() & 1) != 0;
  // Keep libjpeg's whole-image buffers (progressive files, the two-pass
  // quantizer) within the fuzzer's memory limit.
  const JpegHeader header = readJpegHeader(stream);
  if (static_cast<std::int64_t>(header.width) * header.height > (std::int64_t{1} << 22)) return;
  Orientation orientation = Orientation::Upright;
  Bitmap bitmap = readJpegData(stream, quantized, (data.back() & 2) != 0 ? &orientation : nullptr);
  applyOrientation(bitmap, orientation);
  volatile std::uint32_t sink = 0;
  if (!bitmap.isEmpty()) sink = sink + bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1);
}

void feedGifReader(Input data) {
  TGIFImage image;
  // Small frames keep each run fast; the limit itself is tested elsewhere.
  image.setPixelLimit(std::uint64_t{1} << 18);
  image.loadFromBytes(data);
  const auto& header = image.header();
  if (std::uint64_t{header.screenWidth} * header.screenHeight > (std::uint64_t{1} << 18)) return;
  // A result is converted and written again, so the writer sees whatever the
  // reader can produce.
  const Bitmap bitmap = image.toBitmap();
  // The first frame read alone is the first frame of the whole read.
  if (bitmap.isAnimated()) {
    TGIFImage head;
    head.setPixelLimit(std::uint64_t{1} << 18);
    if (!readGifFirstFrame(data, head)) std::abort();
    if (visiblePixels(compositeGifAnimation(head)) != visiblePixels(frameOf(bitmap, 0)))
      std::abort();
  }
  TGIFImage writer;
  writer.importBitmap(bitmap);
  volatile std::size_t sink = writer.saveToBytes().size();
  (void)sink;
}

void feedMagReader(Input data) {
  TMAGImage image;
  image.setPixelLimit(std::uint64_t{1} << 18);
  image.loadFromBytes(data);
  Bitmap bitmap = image.toBitmap();
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  volatile std::uint8_t sink = bitmap.row(bitmap.height() - 1)[0];
  (void)sink;
}

void feedWebpReader(Input data) {
  // Small pictures keep each run fast; the limit itself is tested elsewhere.
  setMaxPixels(std::uint64_t{1} << 20);
  const Bitmap bitmap = readWebpData(data);
  if (bitmap.isAnimated() &&
      visiblePixels(readFirstWebpFrameData(data)) != visiblePixels(frameOf(bitmap, 0)))
    std::abort();
  // Lossless coding is slow; only small results are written again.
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= (1 << 12)) {
    const Bitmap back = readWebpData(webpFileData(bitmap, 75, true));
    if (visiblePixels(back) != visiblePixels(bitmap)) std::abort();
  }
}

void feedTiffReader(Input data) {
  setMaxPixels(std::uint64_t{1} << 20);
  Bitmap bitmap = readTiffData(data);
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  volatile std::uint8_t sink = bitmap.row(bitmap.height() - 1)[0];
  (void)sink;
}

void feedHeifReader(Input data) {
  setMaxPixels(std::uint64_t{1} << 22);
  const Bitmap bitmap = readHeifData(data);
  volatile std::uint32_t sink = bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1);
  (void)sink;
}

void feedExifOrientation(Input data) {
  volatile int sink = static_cast<int>(exifOrientation(data));
  (void)sink;
}

namespace {

// Every level of every channel once: 16 x 16 colours, or their palette.
Bitmap colourRamp(PixelFormat format) {
  Bitmap picture;
  picture.setPixelFormat(format);
  picture.setSize(16, 16);
  Palette palette;
  for (int y = 0; y < 16; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < 16; ++x) {
      const auto level = static_cast<std::uint8_t>(y * 16 + x);
      const PaletteEntry colour{level, static_cast<std::uint8_t>(255 - level),
                                static_cast<std::uint8_t>(level * 7)};
      if (format == PixelFormat::Format8Bit) {
        row[x] = level;
        palette.push_back(colour);
      } else {
        row[3 * x] = colour.blue;
        row[3 * x + 1] = colour.green;
        row[3 * x + 2] = colour.red;
      }
    }
  }
  if (format == PixelFormat::Format8Bit) picture.setPalette(std::move(palette));
  return picture;
}

}  // namespace

void feedIccProfile(Input data) {
  const SharedProfile profile = ColourProfile::fromIcc(data);
  if (profile == nullptr) return;
  volatile std::size_t sink = profile->description().size();
  const SharedMetadata tag =
      shareMetadata({std::vector<std::uint8_t>(data.begin(), data.end()), {}, {}});
  for (const PixelFormat format : {PixelFormat::Format24Bit, PixelFormat::Format8Bit}) {
    Bitmap picture = colourRamp(format);
    picture.setMetadata(tag);
    convertToSrgb(picture);
    // What reaches sRGB carries no profile.
    if (!picture.iccProfile().empty()) std::abort();
    sink = sink + picture.row(15)[15];
  }
  if (profile->space() == ProfileSpace::Rgb) {
    Bitmap picture = colourRamp(PixelFormat::Format24Bit);
    convertToProfile(picture, profile);
    sink = sink + picture.row(0)[0];
  }
}

void feedExifMetadata(Input data) {
  const std::optional<ExifBlock> block = ExifBlock::open(data);
  if (!block) return;
  const PhotoDetails details = readPhotoDetails(*block);
  const std::vector<std::uint8_t> saved = block->save();
  if (saved.empty()) return;
  const std::optional<ExifBlock> again = ExifBlock::open(saved);
  if (!again || readPhotoDetails(*again) != details) std::abort();
}

int runFuzzInput(void (*feed)(Input), const std::uint8_t* data, std::size_t size) {
  try {
    feed(Input(data, size));
  } catch (const Error&) {
  }
  return 0;
}

}  // namespace pixmend::fuzz
