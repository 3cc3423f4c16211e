/*
 * Decodes a MAKI02 picture held in memory. loadFromBytes checks the signature and finds the
 * header, then decode validates sizes and offsets before it allocates the bitmap and fills it from
 * the top line down, two bytes at a time. A 4-bit code decides whether such a unit is read from
 * the pixel data or copied from one already decoded, so the order of lines and units matters.
 * bitmap_ and its related fields are set only once the whole picture has decoded.
 */
#include "formats/mag/mag_image.h"

#include <algorithm>
#include <cstring>

#include "core/file_io.h"
#include "core/pixel_limit.h"

namespace pixmend {

namespace {

constexpr std::size_t kFixedBlock = 32;
constexpr std::size_t kHeaderSize = 32;

// Little-endian whatever the host: bytes 0x80, 0x02 give 0x0280, or 640. Reading by byte also puts
// no alignment demand on the address.
std::uint16_t word(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t dword(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(word(at)) | static_cast<std::uint32_t>(word(at + 2)) << 16;
}

// A unit is two bytes: four pixels at 16 colours, two at 256.
struct CopyOffset {
  int lines;
  int units;
};
// Where each copy code takes its unit from: lines up and units to the left.
constexpr CopyOffset kCopyOffsets[16] = {{0, 0}, {0, 1}, {0, 2}, {0, 4}, {1, 0}, {1, 1},
                                         {2, 0}, {2, 1}, {2, 2}, {4, 0}, {4, 1}, {4, 2},
                                         {8, 0}, {8, 1}, {8, 2}, {16, 0}};

}  // namespace

void TMAGImage::readFile(const std::string& path) { loadFromBytes(readFileBytes(path)); }

void TMAGImage::loadFromBytes(std::span<const std::uint8_t> file) {
  if (file.size() < 8 || std::memcmp(file.data(), "MAKI02  ", 8) != 0) throw EMagError(kMagNotMag);
  if (file.size() < kFixedBlock) throw EMagError(kMagTruncated);
  const auto* end = file.data() + file.size();
  // The search starts behind the fixed block, so a 0x1A inside that block does not end the
  // comment.
  const auto* eof = std::find(file.data() + kFixedBlock, end, std::uint8_t{0x1A});
  if (eof == end) throw EMagError(kMagNoHeader);
  const std::size_t header = static_cast<std::size_t>(eof - file.data()) + 1;
  // The areas are located from the first 0x00 of the file, which must be
  // the header's top byte; anything else would put them elsewhere.
  const auto* firstZero = std::find(file.data(), end, std::uint8_t{0});
  // When 0x1A is the file's last byte, both sides can equal the end and pass; the size check that
  // follows then rejects the file.
  if (firstZero != file.data() + header) throw EMagError(kMagBadHeader);
  if (file.size() - header < kHeaderSize) throw EMagError(kMagTruncated);

  // The comment runs up to the 0x1A, which is left out: with that byte at offset 40, header is 41
  // and the comment 8 bytes.
  comment_.assign(reinterpret_cast<const char*>(file.data() + kFixedBlock),
                  header - 1 - kFixedBlock);
  decode(file, header);
  data_.assign(file.begin(), file.end());
}

void TMAGImage::decode(std::span<const std::uint8_t> file, std::size_t header) {
  const std::uint8_t* h = file.data() + header;
  const std::uint8_t mode = h[3];
  const bool colours256 = (mode & 0x80) != 0;
  const int unitPixels = colours256 ? 4 : 8;  // the width's rounding
  const int xStart = word(h + 4);
  const int yStart = word(h + 6);
  const int xEnd = word(h + 8);
  const int yEnd = word(h + 10);
  // Offsets count from the header. The 64-bit sums cannot wrap, so the range checks below see the
  // true positions.
  const std::uint64_t flagA = header + std::uint64_t{dword(h + 12)};
  const std::uint64_t flagB = header + std::uint64_t{dword(h + 16)};
  const std::uint64_t pixelData = header + std::uint64_t{dword(h + 24)};

  // Both edges widen to whole groups: at 16 colours, 4 to 639 gives (79 - 0 + 1) * 8 = 640.
  const int width = (xEnd / unitPixels - xStart / unitPixels + 1) * unitPixels;
  const int height = yEnd - yStart + 1;
  if (width <= 0 || height <= 0) throw EMagError(kMagBadHeader);
  checkPixelLimit(width, height);
  if (std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) >
      pixelLimit_)
    throw EMagError(kMagBadHeader);

  const std::size_t paletteCount = colours256 ? 256 : 16;
  const std::uint64_t paletteStart = header + kHeaderSize;
  if (paletteStart + paletteCount * 3 > file.size()) throw EMagError(kMagTruncated);

  // The rounded width makes the unit count even, so each flag byte covers exactly two units: 640
  // pixels at 16 colours are 160 units and 80 flag bytes.
  const int unitsPerLine = colours256 ? width / 2 : width / 4;
  const int flagBytesPerLine = unitsPerLine / 2;
  // flagA holds one bit per flag byte of every line: check it is all there
  // before allocating the picture.
  const std::uint64_t flagABits = std::uint64_t{static_cast<std::uint32_t>(flagBytesPerLine)} *
                                  static_cast<std::uint32_t>(height);
  if (flagA > file.size() || (flagABits + 7) / 8 > file.size() - flagA)
    throw EMagError(kMagTruncated);
  // How much these two areas must hold depends on the flags, so only their starts are checked here
  // and each read in the loop checks the rest.
  if (flagB > file.size() || pixelData > file.size()) throw EMagError(kMagTruncated);

  Palette palette(paletteCount);
  const std::uint8_t* p = file.data() + paletteStart;
  // The file stores green, red, blue; a palette entry takes red first.
  for (std::size_t i = 0; i < paletteCount; ++i)
    palette[i] = {p[3 * i + 1], p[3 * i], p[3 * i + 2]};
  Bitmap bitmap;
  bitmap.setPixelFormat(colours256 ? PixelFormat::Format8Bit : PixelFormat::Format4Bit);
  bitmap.setPalette(std::move(palette));
  bitmap.setSize(width, height);

  // Kept from line to line, not cleared: a set bit in flagA XORs the next flagB byte into the one
  // above, so 0x10 with 0x11 becomes 0x01. A clear bit repeats the codes above.
  std::vector<std::uint8_t> lineFlags(static_cast<std::size_t>(flagBytesPerLine), 0);
  std::size_t aPosition = static_cast<std::size_t>(flagA);
  unsigned aMask = 0x80;
  std::size_t bPosition = static_cast<std::size_t>(flagB);
  std::size_t dataPosition = static_cast<std::size_t>(pixelData);
  const std::size_t size = file.size();

  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = bitmap.row(y);
    for (int i = 0; i < flagBytesPerLine; ++i) {
      const bool changed = (file[aPosition] & aMask) != 0;  // in range: checked above
      // Bits are taken from the highest down and run on across line ends without padding.
      aMask >>= 1;
      if (aMask == 0) {
        aMask = 0x80;
        ++aPosition;
      }
      if (changed) {
        if (bPosition >= size) throw EMagError(kMagTruncated);
        lineFlags[static_cast<std::size_t>(i)] ^= file[bPosition++];
      }
      for (int half = 0; half < 2; ++half) {
        const int unit = 2 * i + half;
        const int code = half == 0 ? lineFlags[static_cast<std::size_t>(i)] >> 4
                                   : lineFlags[static_cast<std::size_t>(i)] & 15;
        std::uint8_t* target = line + 2 * unit;
        if (code == 0) {
          // dataPosition never passes size, so the subtraction cannot wrap.
          if (size - dataPosition < 2) throw EMagError(kMagTruncated);
          target[0] = file[dataPosition];
          target[1] = file[dataPosition + 1];
          dataPosition += 2;
          continue;
        }
        const CopyOffset offset = kCopyOffsets[code];
        if (offset.lines > y || offset.units > unit) throw EMagError(kMagBadCopy);
        const std::uint8_t* source = bitmap.row(y - offset.lines) + 2 * (unit - offset.units);
        target[0] = source[0];
        target[1] = source[1];
      }
    }
  }

  bitmap_ = std::move(bitmap);
  colours256_ = colours256;
  // Rounded down like the left edge in the width, so it names the first decoded column: 13 becomes
  // 8 at 16 colours.
  xStart_ = xStart / unitPixels * unitPixels;
  yStart_ = yStart;
  lines200_ = (mode & 1) != 0;
}

}  // namespace pixmend
