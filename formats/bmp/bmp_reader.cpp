#include "formats/bmp/bmp_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/alpha.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "core/pixel_rows.h"

namespace pixmend {

namespace {

[[noreturn]] void invalid() { throw Error(kInvalidBitmapMessage); }

// Little-endian fields at checked offsets.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  const std::uint8_t* at(std::uint64_t offset, std::uint64_t length) const {
    if (offset > data_.size() || length > data_.size() - offset) invalid();
    return data_.data() + offset;
  }
  std::uint16_t u16(std::uint64_t offset) const {
    const std::uint8_t* p = at(offset, 2);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::uint32_t u32(std::uint64_t offset) const {
    const std::uint8_t* p = at(offset, 4);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
  std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

 private:
  std::span<const std::uint8_t> data_;
};

constexpr std::uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

bool isKnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

struct Header {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // absolute value
  bool topDown = false;
  int planes = 0;
  int bitCount = 0;
  std::uint32_t compression = kNone;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
};

Header readHeader(const Bytes& file) {
  Header h;
  h.size = file.u32(14);
  if (!isKnownHeaderSize(h.size)) invalid();
  file.at(14, h.size);
  std::int64_t height;
  if (h.size == 12) {
    h.width = file.u16(18);
    height = file.u16(20);
    h.planes = file.u16(22);
    h.bitCount = file.u16(24);
  } else {
    h.width = file.i32(18);
    height = file.i32(22);
    h.planes = file.u16(26);
    h.bitCount = file.u16(28);
  }
  if (h.size >= 40) {
    h.compression = file.u32(30);
    // The resolution fields (38, 42) do not change the pixels; any value goes.
    h.imageSize = file.u32(34);
    h.coloursUsed = file.u32(46);
  }
  h.topDown = height < 0;
  h.height = std::llabs(height);
  return h;
}

// Decodes RLE8 or RLE4 data straight into the rows of a FormatDevice
// bitmap; y counts from the bottom line. Pixels the data skips keep the
// colour of the first palette entry, which the rows are filled with first.
void decodeRunLength(const Bytes& file, std::uint64_t begin, std::uint64_t end, const Header& h,
                     const Palette& palette, Bitmap& result) {
  std::vector<std::uint8_t> rowColours(static_cast<std::size_t>(h.width) * 4);
  const std::uint8_t first = 0;
  const RowLayout layout{PixelFormat::Format8Bit, 8, {}, &palette};
  for (std::int64_t x = 0; x < h.width; ++x)
    decodeRow(&first, 1, layout, rowColours.data() + 4 * x);
  for (int y = 0; y < result.height(); ++y)
    std::memcpy(result.row(y), rowColours.data(), rowColours.size());

  const bool four = h.bitCount == 4;
  std::int64_t x = 0, y = 0;
  std::uint64_t p = begin;
  std::uint8_t* line = nullptr;
  std::int64_t lineY = -1;
  auto put = [&](std::int64_t column, unsigned index) {
    if (index >= palette.size()) invalid();
    if (lineY != y) {
      line = result.row(static_cast<int>(h.height - 1 - y));
      lineY = y;
    }
    const std::uint8_t value = static_cast<std::uint8_t>(index);
    decodeRow(&value, 1, layout, line + 4 * column);
  };
  while (p + 2 <= end) {
    const unsigned count = *file.at(p, 1), value = *file.at(p + 1, 1);
    p += 2;
    if (count > 0) {
      if (y >= h.height || x + count > h.width) invalid();
      for (unsigned i = 0; i < count; ++i)
        put(x + i, four ? ((i & 1) ? value & 15 : value >> 4) : value);
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y > h.height) invalid();
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (p + 2 > end) invalid();
      x += *file.at(p, 1);
      y += *file.at(p + 1, 1);
      p += 2;
      if (x > h.width || y > h.height) invalid();
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const std::uint64_t bytes = four ? (value + 1) / 2 : value;
      if (p + bytes > end || y >= h.height || x + value > h.width) invalid();
      const std::uint8_t* run = file.at(p, bytes);
      for (unsigned i = 0; i < value; ++i)
        put(x + i, four ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
      x += value;
      p += bytes + (bytes & 1);
    }
  }
}

PixelFormat formatOf(int bitCount, std::uint32_t compression, const ChannelMasks& masks) {
  switch (bitCount) {
    case 1:
      return PixelFormat::Format1Bit;
    case 4:
      return PixelFormat::Format4Bit;
    case 8:
      return PixelFormat::Format8Bit;
    case 16:
      if (compression == kNone) return PixelFormat::Format15Bit;
      if (masks == ChannelMasks{0xF800, 0x07E0, 0x001F}) return PixelFormat::Format16Bit;
      return PixelFormat::FormatCustom;
    case 24:
      return PixelFormat::Format24Bit;
    default:
      return compression == kNone ? PixelFormat::Format32Bit : PixelFormat::FormatCustom;
  }
}

// Gives a picture whose pixel words carry an alpha field the alpha layout.
// Writers that meant no alpha often leave that field 0 everywhere; such a
// picture is shown opaque, as browsers show it. A picture that is opaque
// everywhere stays in its colour layout.
void takeAlpha(Bitmap& colour, std::uint32_t alphaMask) {
  const MaskField field = maskField(alphaMask);
  const int bytes = colour.bitsPerPixel() / 8;
  const int width = colour.width();
  bool anyVisible = false;
  bool anyTransparent = false;
  for (int y = 0; y < colour.height() && !(anyVisible && anyTransparent); ++y) {
    const std::uint8_t* in = std::as_const(colour).row(y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t word = 0;
      for (int i = 0; i < bytes; ++i) word |= std::uint32_t{in[bytes * x + i]} << (8 * i);
      const std::uint8_t alpha = scaleField(word, field);
      anyVisible = anyVisible || alpha != 0;
      anyTransparent = anyTransparent || alpha != 255;
    }
  }
  if (!anyVisible || !anyTransparent) return;
  Bitmap result;
  result.setPixelFormat(PixelFormat::Format32BitAlpha);
  result.setSizeForOverwrite(width, colour.height());
  const RowLayout layout = RowLayout::of(colour);
  for (int y = 0; y < colour.height(); ++y) {
    const std::uint8_t* in = std::as_const(colour).row(y);
    std::uint8_t* out = result.row(y);
    decodeRow(in, width, layout, out);
    for (int x = 0; x < width; ++x) {
      std::uint32_t word = 0;
      for (int i = 0; i < bytes; ++i) word |= std::uint32_t{in[bytes * x + i]} << (8 * i);
      out[4 * x + 3] = scaleField(word, field);
    }
  }
  colour = std::move(result);
}

}  // namespace

Bitmap readBmpData(std::span<const std::uint8_t> data) {
  const Bytes file(data);
  // The file-size field (offset 2) is not needed to find anything, so a wrong
  // one does not stand in the way of the pixels.
  if (file.size() < 18 || data[0] != 'B' || data[1] != 'M') invalid();
  const std::uint64_t pixelOffset = file.u32(10);
  const Header h = readHeader(file);
  const bool os2Version2 = h.size == 16 || h.size == 64;

  if (h.planes != 1 || h.width <= 0 || h.height <= 0) invalid();
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      invalid();
  }
  const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
  switch (h.compression) {
    case kNone:
      break;
    case kRle8:
      if (h.bitCount != 8 || h.topDown) invalid();
      break;
    case kRle4:
      if (h.bitCount != 4 || h.topDown) invalid();
      break;
    case kBitFields:  // on OS/2 version 2 headers this value means Huffman coding
    case kAlphaBitFields:
      if (os2Version2 || (h.bitCount != 16 && h.bitCount != 32)) invalid();
      break;
    default:
      invalid();
  }

  // Colour masks stand inside the newer headers, or right after a 40-byte one.
  // The alpha mask follows them in BI_ALPHABITFIELDS data and in headers of
  // 56 bytes or more; a BI_RGB picture has no alpha, whatever its fourth
  // bytes hold.
  ChannelMasks masks;
  std::uint32_t alphaMask = 0;
  std::uint64_t tableStart = 14 + std::uint64_t{h.size};
  if (masked) {
    const std::uint64_t at = 14 + 40;
    masks = {file.u32(at), file.u32(at + 4), file.u32(at + 8)};
    if (h.size == 40) tableStart += h.compression == kAlphaBitFields ? 16 : 12;
    if (!masksAreValid(masks, h.bitCount)) invalid();
    if (h.compression == kAlphaBitFields || h.size >= 56) alphaMask = file.u32(at + 12);
    // An alpha mask that overlaps the colours or spans no single run is not
    // one to trust; the colours are still good.
    const std::uint32_t limit =
        h.bitCount >= 32 ? 0xFFFFFFFFu : ((std::uint32_t{1} << h.bitCount) - 1);
    const MaskField alpha = maskField(alphaMask);
    if ((alphaMask & (masks.red | masks.green | masks.blue | ~limit)) != 0 ||
        (alpha.bits < 32 && (alphaMask >> alpha.shift) != (std::uint32_t{1} << alpha.bits) - 1))
      alphaMask = 0;
  }

  Palette palette;
  if (h.bitCount <= 8) {
    const std::uint64_t entrySize = h.size == 12 ? 3 : 4;
    std::uint64_t count = h.coloursUsed != 0 ? h.coloursUsed : std::uint64_t{1} << h.bitCount;
    if (count > 256) invalid();
    // Old headers imply a full table, but files often hold fewer entries in
    // the space before the pixels.
    if (h.size < 40 && pixelOffset >= tableStart + entrySize)
      count = std::min(count, (pixelOffset - tableStart) / entrySize);
    count = std::min(count, std::uint64_t{1} << h.bitCount);
    const std::uint8_t* table = file.at(tableStart, count * entrySize);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = table + i * entrySize;
      palette.push_back({e[2], e[1], e[0]});
    }
  } else if (h.coloursUsed > 256) {
    invalid();
  }

  if (pixelOffset < 14 + std::uint64_t{h.size} || pixelOffset > file.size()) invalid();
  const std::uint64_t available = file.size() - pixelOffset;

  Bitmap result;
  if (h.compression == kRle8 || h.compression == kRle4) {
    // Run-length data can describe far more pixels than the file holds; a
    // size no bitmap can take is damage, not a request for memory.
    if (static_cast<std::uint64_t>(Bitmap::strideFor(h.width, kDisplayBitsPerPixel)) *
            static_cast<std::uint64_t>(h.height) >
        kMaxPixelBytes)
      invalid();
    checkPixelLimit(h.width, h.height);
    // The image-size field bounds the coded data, but never past the file's end.
    const std::uint64_t end =
        pixelOffset +
        (h.imageSize != 0 ? std::min<std::uint64_t>(h.imageSize, available) : available);
    result.setPixelFormat(PixelFormat::Format32Bit);
    result.setSizeForOverwrite(static_cast<int>(h.width), static_cast<int>(h.height));
    decodeRunLength(file, pixelOffset, end, h, palette, result);
    result.setPixelFormat(PixelFormat::FormatDevice);
    return result;
  }

  // Stride and height are checked against the bytes present before their
  // product is formed, so it cannot overflow.
  const std::uint64_t stride = static_cast<std::uint64_t>(Bitmap::strideFor(h.width, h.bitCount));
  const std::uint64_t height = static_cast<std::uint64_t>(h.height);
  if (stride > available || height > available / stride) invalid();
  checkPixelLimit(h.width, h.height);
  const PixelFormat format = formatOf(h.bitCount, h.compression, masks);
  if (format == PixelFormat::FormatCustom) {
    result.setMaskedLayout(h.bitCount, masks);
  } else {
    result.setPixelFormat(format);
  }
  const std::size_t entries = palette.size();
  result.setPalette(std::move(palette));
  result.setSizeForOverwrite(static_cast<int>(h.width), static_cast<int>(h.height));
  const std::uint8_t* pixels = file.at(pixelOffset, stride * height);
  for (std::uint64_t i = 0; i < height; ++i) {
    const int y = static_cast<int>(h.topDown ? i : height - 1 - i);
    std::memcpy(result.row(y), pixels + i * stride, stride);
  }
  if (isIndexed(format)) {
    // Every index must name an entry of the colour table.
    const unsigned bits = static_cast<unsigned>(h.bitCount);
    const unsigned mask = (1u << bits) - 1;
    for (int y = 0; y < result.height(); ++y) {
      const std::uint8_t* r = std::as_const(result).row(y);
      for (std::int64_t x = 0; x < h.width; ++x) {
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
        const unsigned index = (r[bit / 8] >> (8 - bits - bit % 8)) & mask;
        if (index >= entries) invalid();
      }
    }
  }
  if (alphaMask != 0) takeAlpha(result, alphaMask);
  return result;
}

Bitmap readBmpFile(const std::string& path) { return readBmpData(readFileBytes(path)); }

}  // namespace pixmend
