#include "formats/tiff/tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "colour/colour_profile.h"
#include "colour/colour_transform.h"
#include "core/alpha.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/orientation.h"
#include "core/pixel_limit.h"
#include "core/premultiplied.h"

namespace pixmend {

namespace {

// ---------------------------------------------------------------------------
// libtiff reads the bytes in memory through these procedures.

struct MemoryFile {
  std::span<const std::uint8_t> data;
  std::uint64_t position = 0;
};

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0) return -1;
  const std::uint64_t left =
      file->position < file->data.size() ? file->data.size() - file->position : 0;
  const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), left);
  if (count > 0) std::memcpy(buffer, file->data.data() + file->position, count);
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->data.size();
  // Offsets are unsigned; a step back arrives wrapped around, and the sum
  // wraps back as two's complement says.
  const std::uint64_t target = base + offset;
  if (whence != SEEK_SET && static_cast<std::int64_t>(offset) < 0 && target > base)
    return static_cast<toff_t>(-1);
  file->position = target;
  return target;
}

int closeNothing(thandle_t) { return 0; }

toff_t sizeOf(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }

int mapNothing(thandle_t, void**, toff_t*) { return 0; }

void unmapNothing(thandle_t, void*, toff_t) {}

// libtiff's messages: the first error is kept for the user, warnings are
// dropped; nothing reaches the console.
struct Messages {
  std::string firstError;
};

int keepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  auto* messages = static_cast<Messages*>(user);
  if (messages->firstError.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages->firstError = text;
  }
  return 1;  // handled: libtiff calls no global handler
}

int dropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void silenceGlobalHandlers() {
  // Messages libtiff sends before a file is open go to the process-wide
  // handlers, which print by default.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// An open file with its messages; every failure becomes an Error.
class TiffFile {
 public:
  explicit TiffFile(std::span<const std::uint8_t> data) : file_{data} {
    silenceGlobalHandlers();
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (options == nullptr) throw OutOfMemoryError();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &messages_);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), dropWarning, nullptr);
    // "m": no memory mapping, the bytes are already in memory.
    tiff_.reset(TIFFClientOpenExt("TIFF", "rm", &file_, readBytes, writeNothing, seekTo,
                                  closeNothing, sizeOf, mapNothing, unmapNothing, options.get()));
    if (tiff_ == nullptr) fail();
  }

  TIFF* get() const { return tiff_.get(); }

  [[noreturn]] void fail() const {
    if (messages_.firstError.empty()) throw Error(kInvalidTiffMessage);
    throw Error(std::string(kInvalidTiffMessage) + " (" + messages_.firstError + ")");
  }

  template <typename T>
  T field(ttag_t tag) const {
    T value{};
    TIFFGetFieldDefaulted(tiff_.get(), tag, &value);
    return value;
  }

 private:
  MemoryFile file_;
  Messages messages_;
  std::unique_ptr<TIFF, TiffCloser> tiff_;
};

// ---------------------------------------------------------------------------
// The picture's description and the conversion of its decoded rows.

enum class Kind { Grey, Palette, Rgb, Cmyk };

// What the first extra sample of a pixel, after its colour samples, holds.
enum class Alpha { None, Straight, Premultiplied };

struct Layout {
  Kind kind = Kind::Grey;
  int width = 0;
  int height = 0;
  int bits = 0;     // a sample
  int samples = 0;  // a pixel
  bool whiteIsZero = false;
  // Grey and RGB pictures with alpha decode into the alpha layout.
  Alpha alpha = Alpha::None;
  // CMYK through the file's colour profile, when it has a CMYK one.
  const ColourTransform* inks = nullptr;
};

unsigned sampleAt(const std::uint8_t* row, std::size_t index, int bits) {
  switch (bits) {
    case 8:
      return row[index];
    case 16: {
      std::uint16_t value;  // libtiff gives samples in the machine's order
      std::memcpy(&value, row + 2 * index, 2);
      return value;
    }
    default: {
      const std::size_t bit = index * static_cast<std::size_t>(bits);
      const unsigned byte = row[bit / 8];
      return byte >> (8 - bits - static_cast<int>(bit % 8)) & ((1u << bits) - 1);
    }
  }
}

// The high byte of a 16-bit sample, as PNG's 16-bit samples are cut.
std::uint8_t eightBits(unsigned sample, int bits) {
  return static_cast<std::uint8_t>(bits == 16 ? sample >> 8 : sample);
}

// CMYK without an inverted ink convention: 0 is no ink.
std::uint8_t inkToLight(unsigned ink, unsigned black) {
  return static_cast<std::uint8_t>(((255 - ink) * (255 - black) + 127) / 255);
}

void setIndex(std::uint8_t* row, int x, int bitsPerPixel, unsigned index) {
  switch (bitsPerPixel) {
    case 1: {
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<std::uint8_t>(index ? row[x / 8] | mask : row[x / 8] & ~mask);
      break;
    }
    case 4: {
      const int shift = x % 2 == 0 ? 4 : 0;
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xF << shift)) | index << shift);
      break;
    }
    default:
      row[x] = static_cast<std::uint8_t>(index);
  }
}

// A grey or RGB row with its alpha sample into the alpha layout, the
// colours made straight.
void convertRowWithAlpha(const Layout& layout, const std::uint8_t* in, std::uint8_t* out) {
  const std::size_t samples = static_cast<std::size_t>(layout.samples);
  const std::size_t colours = layout.kind == Kind::Grey ? 1 : 3;
  const bool premultiplied = layout.alpha == Alpha::Premultiplied;
  const unsigned full = layout.bits == 16 ? 65535 : 255;
  for (int x = 0; x < layout.width; ++x) {
    const std::size_t first = x * samples;
    const unsigned alpha = sampleAt(in, first + colours, layout.bits);
    std::uint8_t levels[3];
    for (std::size_t c = 0; c < colours; ++c) {
      unsigned level = sampleAt(in, first + c, layout.bits);
      if (premultiplied) {
        level = layout.bits == 16 ? straightFromPremultiplied16(level, alpha)
                                  : straightFromPremultiplied(level, alpha);
      }
      if (layout.whiteIsZero) level = full - level;
      levels[c] = eightBits(level, layout.bits);
    }
    std::uint8_t* pixel = out + 4 * x;
    pixel[0] = levels[colours - 1];
    pixel[1] = levels[colours == 3 ? 1 : 0];
    pixel[2] = levels[0];
    pixel[3] = eightBits(alpha, layout.bits);
  }
}

void convertRow(const Layout& layout, const std::uint8_t* in, Bitmap& bitmap, int y) {
  std::uint8_t* out = bitmap.row(y);
  const std::size_t samples = static_cast<std::size_t>(layout.samples);
  if (layout.alpha != Alpha::None) {
    convertRowWithAlpha(layout, in, out);
    return;
  }
  switch (layout.kind) {
    case Kind::Grey:
    case Kind::Palette: {
      const int bitsPerPixel = bitmap.bitsPerPixel();
      if (samples == 1 && layout.bits == bitsPerPixel) {
        std::memcpy(out, in, (static_cast<std::size_t>(layout.width) * bitsPerPixel + 7) / 8);
        return;
      }
      for (int x = 0; x < layout.width; ++x) {
        const unsigned sample = sampleAt(in, x * samples, layout.bits);
        setIndex(out, x, bitsPerPixel, eightBits(sample, layout.bits));
      }
      return;
    }
    case Kind::Rgb:
      for (int x = 0; x < layout.width; ++x) {
        const std::size_t first = x * samples;
        for (int c = 0; c < 3; ++c)
          out[3 * x + 2 - c] = eightBits(sampleAt(in, first + c, layout.bits), layout.bits);
      }
      return;
    case Kind::Cmyk:
      if (layout.inks != nullptr) {
        if (samples == 4) {
          layout.inks->apply(in, out, layout.width);
          return;
        }
        std::vector<std::uint8_t> inks(static_cast<std::size_t>(layout.width) * 4);
        for (int x = 0; x < layout.width; ++x)
          std::memcpy(inks.data() + 4 * x, in + x * samples, 4);
        layout.inks->apply(inks.data(), out, layout.width);
        return;
      }
      for (int x = 0; x < layout.width; ++x) {
        const std::uint8_t* ink = in + x * samples;
        out[3 * x] = inkToLight(ink[2], ink[3]);
        out[3 * x + 1] = inkToLight(ink[1], ink[3]);
        out[3 * x + 2] = inkToLight(ink[0], ink[3]);
      }
      return;
  }
}

// The bitmap the layout decodes into, sized, with its palette.
Bitmap makeBitmap(const TiffFile& file, const Layout& layout) {
  Bitmap bitmap;
  Palette palette;
  if (layout.kind == Kind::Grey) {
    const unsigned levels = 1u << std::min(layout.bits, 8);
    for (unsigned i = 0; i < levels; ++i) {
      const auto grey = static_cast<std::uint8_t>(i * 255 / (levels - 1));
      palette.push_back({grey, grey, grey});
    }
    if (layout.whiteIsZero) std::reverse(palette.begin(), palette.end());
  } else if (layout.kind == Kind::Palette) {
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (!TIFFGetField(file.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) file.fail();
    for (std::size_t i = 0; i < (std::size_t{1} << layout.bits); ++i) {
      palette.push_back({static_cast<std::uint8_t>(red[i] >> 8),
                         static_cast<std::uint8_t>(green[i] >> 8),
                         static_cast<std::uint8_t>(blue[i] >> 8)});
    }
  }
  PixelFormat format = PixelFormat::Format24Bit;
  if (layout.alpha != Alpha::None) {
    format = PixelFormat::Format32BitAlpha;
    palette.clear();
  } else if (!palette.empty()) {
    format = palette.size() == 2                                    ? PixelFormat::Format1Bit
             : palette.size() <= 16 && layout.kind == Kind::Palette ? PixelFormat::Format4Bit
                                                                    : PixelFormat::Format8Bit;
  }
  bitmap.setPixelFormat(format);
  bitmap.setPalette(std::move(palette));
  // Rows are filled as the strips or tiles arrive; a damaged file fails
  // part-way, so the block starts white rather than undefined.
  bitmap.setSize(layout.width, layout.height);
  return bitmap;
}

// Rows decoded in bands: a strip, or a row of tiles side by side.
void decodeBands(const TiffFile& file, const Layout& layout, Bitmap& bitmap) {
  TIFF* tiff = file.get();
  const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
  if (!TIFFIsTiled(tiff)) {
    const std::uint64_t rowBytes = TIFFScanlineSize64(tiff);
    const std::uint64_t rowsPerStrip =
        std::clamp<std::uint64_t>(file.field<std::uint32_t>(TIFFTAG_ROWSPERSTRIP), 1, height);
    const std::uint64_t stripBytes = TIFFStripSize64(tiff);
    if (rowBytes == 0 || stripBytes < rowBytes * rowsPerStrip) file.fail();
    std::vector<std::uint8_t> strip(stripBytes);
    for (std::uint64_t top = 0; top < height; top += rowsPerStrip) {
      const std::uint32_t index = TIFFComputeStrip(tiff, static_cast<std::uint32_t>(top), 0);
      std::fill(strip.begin(), strip.end(), 0);
      if (TIFFReadEncodedStrip(tiff, index, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
        file.fail();
      const std::uint64_t rows = std::min(rowsPerStrip, height - top);
      for (std::uint64_t r = 0; r < rows; ++r)
        convertRow(layout, strip.data() + r * rowBytes, bitmap, static_cast<int>(top + r));
    }
    return;
  }
  const std::uint64_t tileWidth = file.field<std::uint32_t>(TIFFTAG_TILEWIDTH);
  const std::uint64_t tileLength = file.field<std::uint32_t>(TIFFTAG_TILELENGTH);
  if (tileWidth == 0 || tileLength == 0) file.fail();
  // A tile is a promise of a size like the picture is.
  checkPixelLimit(static_cast<std::int64_t>(tileWidth), static_cast<std::int64_t>(tileLength));
  const std::uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
  const std::uint64_t tileBytes = TIFFTileSize64(tiff);
  if (tileRowBytes == 0 || tileBytes < tileRowBytes * tileLength) file.fail();
  const std::uint64_t across =
      (static_cast<std::uint64_t>(layout.width) + tileWidth - 1) / tileWidth;
  const std::uint64_t bandRowBytes = tileRowBytes * across;
  const std::uint64_t bandRows = std::min(tileLength, height);
  std::vector<std::uint8_t> tile(tileBytes);
  std::vector<std::uint8_t> band(bandRowBytes * bandRows);
  for (std::uint64_t top = 0; top < height; top += tileLength) {
    const std::uint64_t rows = std::min(tileLength, height - top);
    for (std::uint64_t column = 0; column < across; ++column) {
      const std::uint32_t index =
          TIFFComputeTile(tiff, static_cast<std::uint32_t>(column * tileWidth),
                          static_cast<std::uint32_t>(top), 0, 0);
      std::fill(tile.begin(), tile.end(), 0);
      if (TIFFReadEncodedTile(tiff, index, tile.data(), static_cast<tmsize_t>(tile.size())) < 0)
        file.fail();
      for (std::uint64_t r = 0; r < rows; ++r) {
        std::memcpy(band.data() + r * bandRowBytes + column * tileRowBytes,
                    tile.data() + r * tileRowBytes, tileRowBytes);
      }
    }
    for (std::uint64_t r = 0; r < rows; ++r)
      convertRow(layout, band.data() + r * bandRowBytes, bitmap, static_cast<int>(top + r));
  }
}

// Everything else libtiff can show: its RGBA interface, top row first, the
// rows as stored. The interface gives alpha premultiplied whatever the file
// holds, so a picture with alpha has its colours made straight again.
Bitmap decodeThroughRgba(const TiffFile& file, int width, int height, bool withAlpha) {
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(file.get(), reason)) throw UnsupportedImageError(kUnsupportedTiffMessage);
  // The interface would mirror by the Orientation tag but cannot turn, so
  // it is told the rows are upright: the orientation is applied once, for
  // every way of decoding, by readTiffData.
  TIFFSetField(file.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(file.get(), static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height), raster.data(),
                                 ORIENTATION_TOPLEFT, 1))
    file.fail();
  Bitmap bitmap;
  bitmap.setPixelFormat(withAlpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
    std::uint8_t* out = bitmap.row(y);
    if (withAlpha) {
      for (int x = 0; x < width; ++x) {
        const unsigned alpha = TIFFGetA(in[x]);
        out[4 * x] = straightFromPremultiplied(TIFFGetB(in[x]), alpha);
        out[4 * x + 1] = straightFromPremultiplied(TIFFGetG(in[x]), alpha);
        out[4 * x + 2] = straightFromPremultiplied(TIFFGetR(in[x]), alpha);
        out[4 * x + 3] = static_cast<std::uint8_t>(alpha);
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      out[3 * x] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
      out[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
      out[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
    }
  }
  return bitmap;
}

// The alpha the file's first extra sample holds, after colourSamples
// samples of colour; none when it has no such sample or one of another meaning.
Alpha alphaOf(TIFF* tiff, int colourSamples, int samples) {
  std::uint16_t count = 0;
  const std::uint16_t* kinds = nullptr;
  if (samples <= colourSamples || !TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) ||
      kinds == nullptr || count == 0 || count < samples - colourSamples)
    return Alpha::None;
  switch (kinds[0]) {
    case EXTRASAMPLE_ASSOCALPHA:
      return Alpha::Premultiplied;
    case EXTRASAMPLE_UNASSALPHA:
      return Alpha::Straight;
    default:
      return Alpha::None;
  }
}

// The file's colour profile, opened; nullptr when it has none or it is
// damaged (the picture then reads as untagged).
SharedProfile profileOf(TIFF* tiff) {
  std::uint32_t size = 0;
  const std::uint8_t* bytes = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &bytes) || bytes == nullptr) return nullptr;
  return ColourProfile::fromIcc({bytes, size});
}

// The XMP packet of the XMLPacket tag; empty when there is none. The TIFF
// tags of the picture itself are not EXIF, and are not kept.
std::string xmpOf(TIFF* tiff) {
  std::uint32_t size = 0;
  const char* text = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_XMLPACKET, &size, &text) || text == nullptr) return {};
  return std::string(text, size);
}

}  // namespace

Bitmap readTiffData(std::span<const std::uint8_t> data, bool autoOrient) {
  const TiffFile file(data);
  TIFF* tiff = file.get();
  const Orientation orientation =
      autoOrient ? orientationOf(file.field<std::uint16_t>(TIFFTAG_ORIENTATION))
                 : Orientation::Upright;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
    file.fail();
  checkPixelLimit(width, height);
  if (width > static_cast<std::uint32_t>(INT32_MAX) ||
      height > static_cast<std::uint32_t>(INT32_MAX))
    throw OutOfMemoryError();

  std::uint16_t photometric = 0;
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
    throw UnsupportedImageError(kUnsupportedTiffMessage);
  Layout layout;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.bits = file.field<std::uint16_t>(TIFFTAG_BITSPERSAMPLE);
  layout.samples = file.field<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL);
  const auto planar = file.field<std::uint16_t>(TIFFTAG_PLANARCONFIG);
  const auto sampleFormat = file.field<std::uint16_t>(TIFFTAG_SAMPLEFORMAT);
  const int bits = layout.bits;
  const bool wholeSamples = sampleFormat == SAMPLEFORMAT_UINT || sampleFormat == SAMPLEFORMAT_VOID;
  const bool interleaved = planar == PLANARCONFIG_CONTIG || layout.samples == 1;
  bool direct = wholeSamples && interleaved && layout.samples >= 1;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      layout.kind = Kind::Grey;
      layout.whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
      direct = direct && (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16);
      // Levels with alpha of fewer than 8 bits keep today's grey palette.
      if (bits == 8 || bits == 16) layout.alpha = alphaOf(tiff, 1, layout.samples);
      break;
    case PHOTOMETRIC_PALETTE:
      layout.kind = Kind::Palette;
      direct = direct && layout.samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
      break;
    case PHOTOMETRIC_RGB:
      layout.kind = Kind::Rgb;
      direct = direct && layout.samples >= 3 && (bits == 8 || bits == 16);
      layout.alpha = alphaOf(tiff, 3, layout.samples);
      break;
    case PHOTOMETRIC_SEPARATED:
      layout.kind = Kind::Cmyk;
      direct = direct && file.field<std::uint16_t>(TIFFTAG_INKSET) == INKSET_CMYK &&
               layout.samples >= 4 && bits == 8;
      break;
    default:
      direct = false;
  }
  // A profile is kept only for the pixels it describes: grey levels (black
  // is zero) or colours. CMYK samples decoded here go through a CMYK profile
  // to sRGB; libtiff's RGBA interface makes colours of CMYK by a formula of
  // its own, which a CMYK profile does not describe, so it is dropped there.
  SharedProfile profile = profileOf(tiff);
  const bool greyLevels = photometric == PHOTOMETRIC_MINISBLACK;
  const bool colours = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ||
                       photometric == PHOTOMETRIC_PALETTE;
  std::shared_ptr<const ColourTransform> inks;
  if (profile != nullptr && profile->space() == ProfileSpace::Cmyk && direct &&
      layout.kind == Kind::Cmyk) {
    inks = ColourTransform::between(profile, ColourProfile::srgb(), TransformLayout::Cmyk,
                                    TransformLayout::Bgr);
    layout.inks = inks.get();
  }
  const bool describesPixels =
      profile != nullptr && ((profile->space() == ProfileSpace::Grey && greyLevels) ||
                             (profile->space() == ProfileSpace::Rgb && colours));
  ImageMetadata metadata;
  if (describesPixels) metadata.iccProfile = profile->bytes();
  metadata.xmp = xmpOf(tiff);

  Bitmap bitmap;
  if (direct) {
    bitmap = makeBitmap(file, layout);
    decodeBands(file, layout, bitmap);
  } else {
    // libtiff's interface shows alpha of any extra sample it takes for
    // alpha; only the files that say so are read with it.
    const int colourSamples = photometric == PHOTOMETRIC_MINISBLACK ||
                                      photometric == PHOTOMETRIC_MINISWHITE ||
                                      photometric == PHOTOMETRIC_PALETTE
                                  ? 1
                              : photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                     : 3;
    const bool withAlpha = alphaOf(tiff, colourSamples, layout.samples) != Alpha::None;
    bitmap = decodeThroughRgba(file, layout.width, layout.height, withAlpha);
  }
  dropOpaqueAlpha(bitmap);
  applyOrientation(bitmap, orientation);
  bitmap.setMetadata(shareMetadata(std::move(metadata)));
  return bitmap;
}

Bitmap readTiffFile(const std::string& path, bool autoOrient) {
  const std::vector<std::uint8_t> data = readFileBytes(path);
  return readTiffData(data, autoOrient);
}

}  // namespace pixmend
