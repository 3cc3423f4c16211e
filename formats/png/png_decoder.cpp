#include "formats/png/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/colour.h"
#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/pixel_limit.h"
#include "formats/png/apng_reader.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_metadata.h"
#include "formats/png/png_object.h"
#include "formats/png/png_stream.h"

namespace pixmend {

namespace {

constexpr std::uint32_t kMaxDimension = 65535;
constexpr std::size_t kInputBufferSize = 65535;

enum ColourType : std::uint8_t {
  kGrey = 0,
  kRgb = 2,
  kPalette = 3,
  kGreyAlpha = 4,
  kRgbAlpha = 6,
};

// bitCount of the decoded picture for a header, or 0 when the colour type
// and bit depth pair has no pixel conversion.
int bitCountFor(int colourType, int bitDepth) {
  switch (colourType) {
    case kGrey:
    case kPalette:
      switch (bitDepth) {
        case 1:
          return 1;
        case 2:
          return 4;
        case 4:
          return 4;
        case 8:
          return 8;
        case 16:
          return 8;
        default:
          return 0;
      }
    case kGreyAlpha:
      return bitDepth == 8 || bitDepth == 16 ? 8 : 0;
    case kRgb:
    case kRgbAlpha:
      return bitDepth == 8 || bitDepth == 16 ? 24 : 0;
    default:
      return 0;
  }
}

int channelsOf(int colourType) {
  switch (colourType) {
    case kRgb:
      return 3;
    case kGreyAlpha:
      return 2;
    case kRgbAlpha:
      return 4;
    default:
      return 1;
  }
}

PixelFormat formatFor(int bitCount) {
  switch (bitCount) {
    case 1:
      return PixelFormat::Format1Bit;
    case 4:
      return PixelFormat::Format4Bit;
    case 8:
      return PixelFormat::Format8Bit;
    default:
      return PixelFormat::Format24Bit;
  }
}

std::size_t rawRowBytesFor(std::uint32_t pixels, int colourType, int bitDepth) {
  return static_cast<std::size_t>(
      (std::uint64_t{pixels} * static_cast<std::uint64_t>(channelsOf(colourType) * bitDepth) + 7) /
      8);
}

std::size_t pixelStrideFor(int colourType, int bitDepth) {
  // Palette images look back one byte even at 16 bits (outside the standard).
  if (colourType == kPalette) return 1;
  return static_cast<std::size_t>(std::max(1, channelsOf(colourType) * bitDepth / 8));
}

}  // namespace

bool TChunkIHDR::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  if (p.size() < 13) throw EPngInvalidIHDR();
  width = readBigEndian32(p.data());
  height = readBigEndian32(p.data() + 4);
  bitDepth = p[8];
  colourType = p[9];
  compressionMethod = p[10];
  filterMethod = p[11];
  interlaceMethod = p[12];
  if (width > kMaxDimension || height > kMaxDimension) throw EPNGSizeExceeds();
  if (compressionMethod != 0) throw EPNGUnknownCompression();
  if (interlaceMethod > 1) throw EPNGUnknownInterlace();
  // No picture can be made of these; refused here rather than read as nothing.
  if (width == 0 || height == 0 || bitCountFor(colourType, bitDepth) == 0) throw EPngInvalidIHDR();
  owner().interlaceSetting = interlaceMethod;
  // Only the stream's first header owns the picture; a repeated one is kept
  // as read but allocates nothing.
  if (owner().header() == this) {
    checkPixelLimit(width, height);
    prepareImage();
  }
  return true;
}

void TChunkIHDR::prepareImage() {
  decodedImage = PngDecodedImage{};
  PngDecodedImage& image = decodedImage;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bitCount = bitCountFor(colourType, bitDepth);
  image.indexed = colourType == kGrey || colourType == kPalette || colourType == kGreyAlpha;
  image.pixels.setPixelFormat(formatFor(image.bitCount));
  image.pixels.setSizeForOverwrite(image.width, image.height);  // size checked by Bitmap
  if (colourType == kGreyAlpha || colourType == kRgbAlpha) {
    const std::uint64_t size = std::uint64_t{width} * height;  // both at most 65535
    if (size > kMaxPixelBytes) throw OutOfMemoryError();
    image.alphaPlane = withOutOfMemoryError([size] {
      return std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    });
    image.alphaPlaneSize = static_cast<std::size_t>(size);
  }
}

bool TChunkPLTE::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  if (p.size() % 3 != 0 || p.size() > 3 * 256) throw EPNGInvalidPalette();
  entryCount = static_cast<int>(p.size() / 3);
  TChunkIHDR* header = owner().header();
  if (header == nullptr) return true;
  PngDecodedImage& image = header->decodedImage;
  const auto& gamma = owner().gammaMap;
  for (int i = 0; i < entryCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    image.colourTable[static_cast<std::size_t>(i)] = {gamma[p[at]], gamma[p[at + 1]],
                                                      gamma[p[at + 2]]};
  }
  if (header->colourType == kPalette) image.colourCount = entryCount;
  return true;
}

std::uint32_t TChunkgAMA::value() const {
  return payload().size() == 4 ? readBigEndian32(payload().data()) : 1;
}

bool TChunkgAMA::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  if (payload().size() != 4) setPayload({0, 0, 0, 1});
  const std::uint32_t v = value();
  if (v == 0 || owner().profileGoverns) return true;
  const long double exponent = 1.0L / (static_cast<long double>(v) / 100000.0L * 2.2L);
  auto& gammaMap = owner().gammaMap;
  auto& ungammaMap = owner().ungammaMap;
  for (int i = 0; i < 256; ++i) {
    const long double level = std::pow(static_cast<long double>(i) / 255.0L, exponent) * 255.0L;
    const auto g = static_cast<std::uint8_t>(std::clamp(std::nearbyintl(level), 0.0L, 255.0L));
    gammaMap[static_cast<std::size_t>(i)] = g;
    ungammaMap[g] = static_cast<std::uint8_t>(i);
  }
  return true;
}

bool TChunktRNS::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  if (p.size() > 256) throw EPNGInvalidPalette();
  alpha.fill(255);
  std::copy(p.begin(), p.end(), alpha.begin());
  const TChunkIHDR* header = owner().header();
  const int colourType = header != nullptr ? header->colourType : -1;
  colourKey = kBlack;
  // A grey or RGB key is a 16-bit sample value at the image's bit depth; it
  // becomes the colour that pixels of that value decode to: scaled to 8 bits
  // as the samples are (low depths stretched to 0-255, 16 bits cut to the
  // high byte) and through the same gamma map.
  const int bitDepth = header != nullptr ? header->bitDepth : 8;
  const auto level = [&](std::size_t at) {
    const unsigned raw = unsigned{alpha[at]} << 8 | alpha[at + 1];
    unsigned value = raw >> 8;
    if (bitDepth < 16) {
      const unsigned top = (1u << bitDepth) - 1;
      value = (raw & top) * 255 / top;
    }
    return owner().gammaMap[value];
  };
  switch (colourType) {
    case kGrey:
      singleKey = true;
      colourKey = makeColour(level(0), level(0), level(0));
      break;
    case kRgb:
      singleKey = true;
      colourKey = makeColour(level(0), level(2), level(4));
      break;
    case kPalette: {
      const TChunkPLTE* palette = owner().findChunk<TChunkPLTE>();
      const std::size_t entries =
          palette != nullptr ? static_cast<std::size_t>(palette->entryCount) : 0;
      // Alpha for entries the palette does not have (or a palette that
      // comes later) describes nothing: the file is refused.
      if (p.size() > entries) throw EPNGInvalidPalette();
      // A colour key is a single fully transparent entry; one entry of
      // partial alpha is alpha, not a key.
      const auto notOpaque =
          std::count_if(p.begin(), p.end(), [](std::uint8_t a) { return a != 255; });
      const auto firstClear = std::find(p.begin(), p.end(), std::uint8_t{0});
      singleKey = notOpaque == 1 && firstClear != p.end();
      if (firstClear != p.end()) {
        const auto index = static_cast<std::size_t>(firstClear - p.begin());
        if (index >= entries) throw EPngError();
        colourKey = header->decodedImage.colourTable[index].colour();
      }
      break;
    }
    default:
      singleKey = false;
      break;
  }
  return true;
}

namespace {

// Undoes the row filter of `row` (byte 0 the filter type) in place, with
// `previous` the unfiltered row above in the same form.
template <std::size_t kStride>
void unfilterFixed(std::uint8_t* row, const std::uint8_t* previous, std::size_t count) {
  std::uint8_t* r = row + 1;
  const std::uint8_t* up = previous + 1;
  const std::size_t head = std::min(kStride, count);
  switch (row[0]) {
    case 1:
      for (std::size_t i = kStride; i < count; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + r[i - kStride]);
      break;
    case 2:
      for (std::size_t i = 0; i < count; ++i) r[i] = static_cast<std::uint8_t>(r[i] + up[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < head; ++i) r[i] = static_cast<std::uint8_t>(r[i] + (up[i] >> 1));
      for (std::size_t i = kStride; i < count; ++i)
        r[i] = static_cast<std::uint8_t>(r[i] + ((unsigned{up[i]} + r[i - kStride]) >> 1));
      break;
    case 4:
      // With no left neighbours the predictor is always `above`.
      for (std::size_t i = 0; i < head; ++i) r[i] = static_cast<std::uint8_t>(r[i] + up[i]);
      for (std::size_t i = kStride; i < count; ++i) {
        const int a = r[i - kStride];
        const int b = up[i];
        const int c = up[i - kStride];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        r[i] = static_cast<std::uint8_t>(r[i] + predictor);
      }
      break;
    default:
      break;  // None, and unknown types, leave the bytes as they are
  }
}

using UnfilterFunction = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

UnfilterFunction unfilterFor(std::size_t pixelStride) {
  switch (pixelStride) {
    case 1:
      return unfilterFixed<1>;
    case 2:
      return unfilterFixed<2>;
    case 3:
      return unfilterFixed<3>;
    case 4:
      return unfilterFixed<4>;
    case 6:
      return unfilterFixed<6>;
    default:
      return unfilterFixed<8>;
  }
}

// Converts `count` pixels of an unfiltered row into the decoded layout
// (bitCount bits each, packed from the top bit) and the alpha bytes.
struct RowConverter {
  int colourType = 0;
  int bitDepth = 0;
  const std::uint8_t* gamma = nullptr;
  bool identityGamma = true;

  void operator()(const std::uint8_t* src, std::size_t rawBytes, std::size_t count,
                  std::uint8_t* dst, std::uint8_t* alpha) const {
    switch (colourType) {
      case kGrey:
      case kPalette:
        if (bitDepth == 2) {
          const unsigned scale = colourType == kGrey ? 5 : 1;
          for (std::size_t x = 0; x < count; x += 2) {
            const unsigned pair = src[x / 4] >> (x % 4 == 0 ? 4 : 0);
            const unsigned high = (pair >> 2 & 3) * scale;
            const unsigned low = x + 1 < count ? (pair & 3) * scale : 0;
            dst[x / 2] = static_cast<std::uint8_t>(high << 4 | low);
          }
        } else if (bitDepth == 16) {
          for (std::size_t x = 0; x < count; ++x) dst[x] = src[2 * x];
        } else {
          std::memcpy(dst, src, rawBytes);
        }
        return;
      case kGreyAlpha: {
        const std::size_t step = bitDepth / 4;  // 2 or 4 bytes a pixel
        for (std::size_t x = 0; x < count; ++x) {
          dst[x] = src[x * step];
          alpha[x] = src[x * step + step / 2];
        }
        return;
      }
      case kRgb:
      case kRgbAlpha: {
        const std::size_t sample = bitDepth / 8;
        const std::size_t step = sample * static_cast<std::size_t>(channelsOf(colourType));
        if (identityGamma && sample == 1 && colourType == kRgb) {
          for (std::size_t x = 0; x < count; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
          }
          return;
        }
        for (std::size_t x = 0; x < count; ++x) {
          const std::uint8_t* s = src + x * step;
          dst[3 * x] = gamma[s[2 * sample]];
          dst[3 * x + 1] = gamma[s[sample]];
          dst[3 * x + 2] = gamma[s[0]];
          if (alpha != nullptr) alpha[x] = s[3 * sample];
        }
        return;
      }
      default:
        return;
    }
  }
};

// Places pixel k of a pass row (packed at bitCount) at column
// start + k * step of an image row.
void scatterPixels(const std::uint8_t* pass, std::size_t count, std::uint8_t* row,
                   std::size_t start, std::size_t step, int bitCount) {
  switch (bitCount) {
    case 24:
      for (std::size_t k = 0; k < count; ++k)
        std::memcpy(row + 3 * (start + k * step), pass + 3 * k, 3);
      return;
    case 8:
      for (std::size_t k = 0; k < count; ++k) row[start + k * step] = pass[k];
      return;
    default: {
      const auto bits = static_cast<std::size_t>(bitCount);
      const unsigned mask = (1u << bits) - 1;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = k * bits;
        const unsigned value = pass[from / 8] >> (8 - bits - from % 8) & mask;
        const std::size_t to = (start + k * step) * bits;
        const unsigned shift = static_cast<unsigned>(8 - bits - to % 8);
        std::uint8_t& byte = row[to / 8];
        byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | value << shift);
      }
      return;
    }
  }
}

// The inflated image data, read across as many IDAT chunks as it spans.
class ImageDataReader {
 public:
  ImageDataReader(PngInputStream& stream, std::uint32_t length)
      : stream_(stream), chunkLeft_(length), input_(kInputBufferSize) {
    crc_ = pngCrc(0, reinterpret_cast<const std::uint8_t*>("IDAT"), 4);
    const int result = inflateInit(&z_);
    if (result != Z_OK) throw EPNGZLIBError(result);
  }
  ~ImageDataReader() { inflateEnd(&z_); }
  ImageDataReader(const ImageDataReader&) = delete;
  ImageDataReader& operator=(const ImageDataReader&) = delete;

  // Fills out with count inflated bytes; gives how many it got, fewer only
  // when the file ended.
  std::size_t read(std::uint8_t* out, std::size_t count) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(count);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && chunkLeft_ == 0) nextChunk();
      if (z_.avail_in == 0 && chunkLeft_ > 0) {
        const std::size_t got = readChunkPiece();
        if (got == 0) break;
        z_.next_in = input_.data();
        z_.avail_in = static_cast<uInt>(got);
      }
      if (z_.avail_in == 0) continue;  // an empty IDAT chunk
      const int result = inflate(&z_, Z_NO_FLUSH);
      if (result < 0) throw EPNGZLIBError(result);
      // The stream ended, or wants a preset dictionary, while rows remain:
      // no further input could ever fill them.
      if ((result == Z_STREAM_END || result == Z_NEED_DICT) && z_.avail_out > 0)
        throw EPNGZLIBError(result);
    }
    return count - z_.avail_out;
  }

  // Checks the CRC of the chunk in which reading stopped; its bytes not
  // needed for the rows (the end of the compressed stream) count as well.
  void finish() {
    while (chunkLeft_ > 0) {
      if (readChunkPiece() == 0) break;
    }
    checkCrc();
  }

 private:
  // Reads the next piece of the current chunk into the input buffer and
  // takes it into the CRC; returns its size, 0 when the stream has ended.
  std::size_t readChunkPiece() {
    const std::size_t got = stream_.read(
        input_.data(),
        static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, kInputBufferSize)));
    crc_ = pngCrc(crc_, input_.data(), got);
    chunkLeft_ -= got;
    return got;
  }

  void checkCrc() {
    std::uint8_t stored[4] = {};
    if (stream_.read(stored, 4) != 4 || readBigEndian32(stored) != crc_) throw EPngInvalidCRC();
  }

  void nextChunk() {
    checkCrc();
    std::uint8_t head[8] = {};
    if (stream_.read(head, 8) != 8 || std::memcmp(head + 4, "IDAT", 4) != 0)
      throw EPNGMissingMultipleIDAT();
    const std::uint32_t length = readBigEndian32(head);
    if (length > 0x7FFFFFFF) throw EPngUnexpectedEnd();
    crc_ = pngCrc(0, head + 4, 4);
    chunkLeft_ = length;
  }

  PngInputStream& stream_;
  std::uint64_t chunkLeft_;
  std::uint32_t crc_ = 0;
  std::vector<std::uint8_t> input_;
  z_stream z_{};
};

struct Adam7Pass {
  std::uint32_t startRow, startColumn, rowStep, columnStep;
};
constexpr Adam7Pass kAdam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                 {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

}  // namespace

bool TChunkIDAT::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  TPNGObject& png = owner();
  TChunkIHDR* header = png.header();
  if (header == nullptr) throw EPngInvalidIHDR();
  PngDecodedImage& image = header->decodedImage;
  const int colourType = header->colourType;
  const int bitDepth = header->bitDepth;
  // A palette image needs its palette before its pixels.
  if (colourType == kPalette && png.findChunk<TChunkPLTE>() == nullptr) throw EPNGInvalidPalette();
  if (colourType == kGrey || colourType == kGreyAlpha) {
    const int entries = 1 << image.bitCount;
    for (int n = 0; n < entries; ++n) {
      const std::uint8_t level = png.gammaMap[static_cast<std::size_t>(n * 255 / (entries - 1))];
      image.colourTable[static_cast<std::size_t>(n)] = {level, level, level};
    }
    image.colourCount = entries;
  }

  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t fullRowBytes = rawRowBytesFor(header->width, colourType, bitDepth);
  const std::size_t pixelStride = pixelStrideFor(colourType, bitDepth);
  const UnfilterFunction unfilter = unfilterFor(pixelStride);
  RowConverter convert;
  convert.colourType = colourType;
  convert.bitDepth = bitDepth;
  convert.gamma = png.gammaMap.data();
  for (std::size_t i = 0; i < png.gammaMap.size(); ++i)
    convert.identityGamma = convert.identityGamma && png.gammaMap[i] == i;

  ImageDataReader reader(stream, length);
  std::vector<std::uint8_t> current(fullRowBytes + 1);
  std::vector<std::uint8_t> previous(fullRowBytes + 1, 0);
  Bitmap& pixels = image.pixels;
  std::uint8_t* const top = pixels.row(0);
  const std::ptrdiff_t stride = pixels.stride();
  const std::size_t usedBytes = (width * static_cast<std::size_t>(image.bitCount) + 7) / 8;
  std::uint8_t* const alphaPlane = image.alphaPlane.get();

  if (png.interlaceSetting == 0) {
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
      const std::size_t got = reader.read(current.data(), fullRowBytes + 1);
      // Only the end of the file stops the rows; the CRC read that follows fails.
      if (got == 0) break;
      std::fill(current.begin() + static_cast<std::ptrdiff_t>(got), current.end(), 0);
      unfilter(current.data(), previous.data(), fullRowBytes);
      std::uint8_t* out = top - static_cast<std::ptrdiff_t>(y) * stride;
      convert(current.data() + 1, fullRowBytes, width, out,
              alphaPlane != nullptr ? alphaPlane + y * width : nullptr);
      std::memset(out + usedBytes, 0, static_cast<std::size_t>(stride) - usedBytes);
      std::swap(current, previous);
    }
  } else {
    std::vector<std::uint8_t> passRow(usedBytes + 1);
    std::vector<std::uint8_t> passAlpha(alphaPlane != nullptr ? width : 0);
    for (const Adam7Pass& pass : kAdam7) {
      if (pass.startColumn >= header->width || pass.startRow >= header->height) continue;
      const std::uint32_t passWidth =
          (header->width + pass.columnStep - pass.startColumn - 1) / pass.columnStep;
      const std::size_t rowBytes = rawRowBytesFor(passWidth, colourType, bitDepth);
      if (rowBytes == 0) continue;
      std::fill(previous.begin(), previous.end(), 0);
      for (std::uint32_t y = pass.startRow; y < header->height; y += pass.rowStep) {
        const std::size_t got = reader.read(current.data(), rowBytes + 1);
        if (got == 0) break;
        std::fill(current.begin() + static_cast<std::ptrdiff_t>(got), current.end(), 0);
        unfilter(current.data(), previous.data(), rowBytes);
        convert(current.data() + 1, rowBytes, passWidth, passRow.data(),
                passAlpha.empty() ? nullptr : passAlpha.data());
        std::uint8_t* out = top - static_cast<std::ptrdiff_t>(y) * stride;
        scatterPixels(passRow.data(), passWidth, out, pass.startColumn, pass.columnStep,
                      image.bitCount);
        // The bits and bytes past the last pixel are cleared once a pass
        // touches the row, so no row keeps undefined padding.
        if (const int tail = static_cast<int>(width * static_cast<std::size_t>(image.bitCount) % 8))
          out[usedBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> tail);
        std::memset(out + usedBytes, 0, static_cast<std::size_t>(stride) - usedBytes);
        if (!passAlpha.empty())
          for (std::size_t k = 0; k < passWidth; ++k)
            alphaPlane[y * width + pass.startColumn + k * pass.columnStep] = passAlpha[k];
        std::swap(current, previous);
      }
    }
  }
  reader.finish();
  return true;
}

namespace {

bool planeIsOpaque(const std::uint8_t* alphaPlane, std::size_t size) {
  return std::all_of(alphaPlane, alphaPlane + size, [](std::uint8_t a) { return a == 255; });
}

// An opaque grey picture that had an alpha channel: its indices name the
// levels of the (gamma-mapped) ramp; afterwards they are the levels
// themselves, so the palette becomes the plain ramp 0-255.
void greyLevelsAsIndices(Bitmap& pixels, const std::array<PaletteEntry, 256>& ramp) {
  const auto width = static_cast<std::size_t>(pixels.width());
  for (int y = 0; y < pixels.height(); ++y) {
    std::uint8_t* row = pixels.row(y);
    for (std::size_t x = 0; x < width; ++x) row[x] = ramp[row[x]].red;
  }
  Palette plain(256);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    plain[i] = {level, level, level};
  }
  pixels.setPalette(std::move(plain));
}

// The colour rows (24-bit, or 8-bit indices into the grey ramp) joined with
// the alpha plane into the alpha layout. Alpha is straight, as in the file.
Bitmap joinAlpha(const PngDecodedImage& image) {
  const Bitmap& colour = image.pixels;
  const bool grey = colour.pixelFormat() == PixelFormat::Format8Bit;
  Bitmap joined;
  joined.setPixelFormat(PixelFormat::Format32BitAlpha);
  joined.setSizeForOverwrite(image.width, image.height);
  const auto width = static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = colour.row(y);
    const std::uint8_t* alpha = image.alphaPlane.get() + static_cast<std::size_t>(y) * width;
    std::uint8_t* out = joined.row(y);
    for (std::size_t x = 0; x < width; ++x) {
      if (grey) {
        const std::uint8_t level = image.colourTable[in[x]].red;
        out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = level;
      } else {
        std::memcpy(out + 4 * x, in + 3 * x, 3);
      }
      out[4 * x + 3] = alpha[x];
    }
  }
  return joined;
}

}  // namespace

Bitmap TPNGObject::toBitmap() const {
  const TChunkIHDR* ihdr = header();
  if (ihdr == nullptr || ihdr->decodedImage.pixels.isEmpty()) throw EPNGNoImageData();
  const PngDecodedImage& image = ihdr->decodedImage;
  const TChunktRNS* transparency = findChunk<TChunktRNS>();
  // Pixels with alpha keep it; a file whose alpha is 255 everywhere reads as
  // the opaque picture it shows, in the layout it always had.
  if (image.alphaPlane != nullptr && !planeIsOpaque(image.alphaPlane.get(), image.alphaPlaneSize)) {
    Bitmap joined = joinAlpha(image);
    joined.setMetadata(shareMetadata(metadataOf(*this)));
    return joined;
  }
  Bitmap result = image.pixels;  // shares the pixel block
  if (image.bitCount < 24) {
    const auto count = static_cast<std::size_t>(std::min(image.colourCount, 1 << image.bitCount));
    Palette palette(image.colourTable.begin(),
                    image.colourTable.begin() + static_cast<std::ptrdiff_t>(count));
    // A palette image's tRNS gives its entries their alpha, whether a single
    // clear entry or any other alpha; the picture stays indexed.
    if (ihdr->colourType == kPalette && transparency != nullptr)
      for (std::size_t i = 0; i < palette.size(); ++i) palette[i].alpha = transparency->alpha[i];
    result.setPalette(std::move(palette));
  }
  if (image.alphaPlane != nullptr && ihdr->colourType == kGreyAlpha)
    greyLevelsAsIndices(result, image.colourTable);
  // Grey and RGB keep their single key as the transparent colour.
  if (transparency != nullptr && (ihdr->colourType == kGrey || ihdr->colourType == kRgb)) {
    result.setTransparentColour(transparency->colourKey);
    result.setTransparent(true);
  }
  result.setMetadata(shareMetadata(metadataOf(*this)));
  return result;
}

Bitmap readPngFile(const std::string& path) {
  PngFileInputStream stream(path);
  TPNGObject png;
  png.readFromStream(stream);
  return withPngAnimation(png, png.toBitmap());
}

Bitmap readFirstPngFrame(const std::string& path) {
  PngFileInputStream stream(path);
  TPNGObject png;
  png.readFromStream(stream);
  return firstPngFrameOf(png);
}

Bitmap readPngData(std::span<const std::uint8_t> bytes) {
  PngMemoryInputStream stream(bytes);
  TPNGObject png;
  png.readFromStream(stream);
  return withPngAnimation(png, png.toBitmap());
}

}  // namespace pixmend
