#include "formats/bmp/bmp_writer.h"

#include <span>

#include "core/file_io.h"
#include "core/little_endian.h"

namespace pixmend {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

std::vector<std::uint8_t> bmpFileData(const Bitmap& picture) {
  // A BMP palette has no alpha: an indexed picture with transparent entries
  // is written in the 32-bit layout with an alpha mask instead.
  Bitmap widened;
  const bool widen = isIndexed(picture.pixelFormat()) && carriesAlpha(picture);
  if (widen) {
    widened = picture;
    widened.setPixelFormat(PixelFormat::Format32BitAlpha);
  }
  const Bitmap& bitmap = widen ? widened : picture;
  const std::size_t headerSize = bitmap.packedDibHeaderSize();
  std::vector<std::uint8_t> file(kFileHeaderSize + headerSize + bitmap.packedDibPixelSize(), 0);
  file[0] = 'B';
  file[1] = 'M';
  putLittleEndian32(file.data() + 2, static_cast<std::uint32_t>(file.size()));
  putLittleEndian32(file.data() + 10, static_cast<std::uint32_t>(kFileHeaderSize + headerSize));
  bitmap.writePackedDib(std::span(file).subspan(kFileHeaderSize));
  return file;
}

void writeBmpFile(const Bitmap& bitmap, const std::string& path) {
  writeFileBytes(path, bmpFileData(bitmap));
}

}  // namespace pixmend
