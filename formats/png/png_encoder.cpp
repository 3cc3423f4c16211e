#include "formats/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error.h"
#include "core/pixel_rows.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_object.h"
#include "formats/png/png_stream.h"

namespace pixmend {

namespace {

constexpr int kCompressionLevel = 7;
constexpr std::size_t kIdatChunkBytes = 65535;

constexpr std::uint8_t kPaletteColourType = 3;
constexpr std::uint8_t kRgbColourType = 2;

// The deflate stream of one image; released on every path.
class Deflater {
 public:
  Deflater() {
    const int result = deflateInit2(&z_, kCompressionLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (result == Z_MEM_ERROR) throw OutOfMemoryError();
    if (result != Z_OK) throw EPNGZLIBError(result);
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  z_stream& stream() { return z_; }

 private:
  z_stream z_{};
};

// Gathers compressed bytes and writes them as IDAT chunks of 65535 bytes as
// soon as the buffer is full.
class IdatWriter {
 public:
  explicit IdatWriter(PngOutputStream& stream) : stream_(stream), buffer_(kIdatChunkBytes) {}

  void compress(Deflater& deflater, const std::uint8_t* bytes, std::size_t count) {
    z_stream& z = deflater.stream();
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(count);
    while (z.avail_in > 0) {
      prepareOutput(z);
      const int result = deflate(&z, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_BUF_ERROR) throw EPNGZLIBError(result);
      takeOutput(z);
    }
  }

  void finish(Deflater& deflater) {
    z_stream& z = deflater.stream();
    for (;;) {
      prepareOutput(z);
      const int result = deflate(&z, Z_FINISH);
      if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END)
        throw EPNGZLIBError(result);
      takeOutput(z);
      if (result == Z_STREAM_END) break;
    }
    if (used_ > 0) writeChunk(stream_, chunkTypeOf("IDAT"), buffer_.data(), used_);
    used_ = 0;
  }

 private:
  void prepareOutput(z_stream& z) {
    z.next_out = buffer_.data() + used_;
    z.avail_out = static_cast<uInt>(kIdatChunkBytes - used_);
  }
  void takeOutput(z_stream& z) {
    used_ = kIdatChunkBytes - z.avail_out;
    if (used_ == kIdatChunkBytes) {
      writeChunk(stream_, chunkTypeOf("IDAT"), buffer_.data(), used_);
      used_ = 0;
    }
  }

  PngOutputStream& stream_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

void TChunkIHDR::writeToStream(PngOutputStream& stream) {
  std::vector<std::uint8_t> data(13);
  writeBigEndian32(data.data(), width);
  writeBigEndian32(data.data() + 4, height);
  data[8] = bitDepth;
  data[9] = colourType;
  data[10] = compressionMethod;
  data[11] = filterMethod;
  data[12] = static_cast<std::uint8_t>(owner().interlaceSetting);
  setPayload(std::move(data));
  TChunk::writeToStream(stream);
}

void TChunkPLTE::writeToStream(PngOutputStream& stream) {
  const TChunkIHDR* header = owner().header();
  std::vector<std::uint8_t> data;
  if (header != nullptr) {
    const auto& table = header->decodedImage.colourTable;
    const auto& ungamma = owner().ungammaMap;
    data.reserve(static_cast<std::size_t>(entryCount) * 3);
    for (int i = 0; i < entryCount && i < 256; ++i) {
      const PaletteEntry& e = table[static_cast<std::size_t>(i)];
      data.insert(data.end(), {ungamma[e.red], ungamma[e.green], ungamma[e.blue]});
    }
  }
  setPayload(std::move(data));
  TChunk::writeToStream(stream);
}

void TChunkIDAT::writeToStream(PngOutputStream& stream) {
  const TChunkIHDR* header = owner().header();
  if (header == nullptr) throw EPNGNoImageData();
  const PngDecodedImage& image = header->decodedImage;
  const Bitmap& pixels = image.pixels;
  const auto width = static_cast<std::size_t>(image.width);
  const bool palette = header->colourType == kPaletteColourType;
  const std::size_t rawRowBytes =
      palette ? (width * static_cast<std::size_t>(image.bitCount) + 7) / 8 : width * 3;
  const std::size_t pixelStride = palette ? 1 : 3;
  const auto& ungamma = owner().ungammaMap;

  Deflater deflater;
  IdatWriter writer(stream);
  std::vector<std::uint8_t> raw(rawRowBytes);
  std::vector<std::uint8_t> filtered(rawRowBytes + 1);
  std::vector<std::uint8_t> bgrx(palette ? 0 : width * 4);
  const RowLayout layout = RowLayout::of(pixels);
  const bool direct24 = pixels.pixelFormat() == PixelFormat::Format24Bit;
  filtered[0] = 1;  // Sub on every row
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = pixels.row(y);
    if (palette) {
      std::memcpy(raw.data(), row, rawRowBytes);
    } else if (direct24) {
      for (std::size_t x = 0; x < width; ++x) {
        raw[3 * x] = ungamma[row[3 * x + 2]];
        raw[3 * x + 1] = ungamma[row[3 * x + 1]];
        raw[3 * x + 2] = ungamma[row[3 * x]];
      }
    } else {
      // 15-, 16- and 32-bit and masked pixels widen or cut to 8 bits a
      // component, as the conversion to Format24Bit does.
      decodeRow(row, image.width, layout, bgrx.data());
      for (std::size_t x = 0; x < width; ++x) {
        raw[3 * x] = ungamma[bgrx[4 * x + 2]];
        raw[3 * x + 1] = ungamma[bgrx[4 * x + 1]];
        raw[3 * x + 2] = ungamma[bgrx[4 * x]];
      }
    }
    std::uint8_t* out = filtered.data() + 1;
    const std::size_t head = std::min(pixelStride, rawRowBytes);
    std::memcpy(out, raw.data(), head);
    for (std::size_t i = pixelStride; i < rawRowBytes; ++i)
      out[i] = static_cast<std::uint8_t>(raw[i] - raw[i - pixelStride]);
    writer.compress(deflater, filtered.data(), filtered.size());
  }
  writer.finish(deflater);
}

void TPNGObject::assignFromBitmap(const Bitmap& bitmap) {
  // Nothing can be written for a picture without pixels.
  if (bitmap.isEmpty()) throw EPNGNoImageData();
  const bool transparent = bitmap.transparent();
  const ColourValue key = transparent ? bitmap.transparentColour() : kBlack;
  clear();
  const int bits = bitmap.bitsPerPixel();
  const bool palette = bits < 16;
  chunkList_.push_back(std::make_unique<TChunkIHDR>(*this));
  auto& header = static_cast<TChunkIHDR&>(*chunkList_.back());
  TChunkPLTE* plte = nullptr;
  if (palette) {
    chunkList_.push_back(std::make_unique<TChunkPLTE>(*this));
    plte = static_cast<TChunkPLTE*>(chunkList_.back().get());
  }
  TChunktRNS* trns = nullptr;
  if (transparent) {
    chunkList_.push_back(std::make_unique<TChunktRNS>(*this));
    trns = static_cast<TChunktRNS*>(chunkList_.back().get());
  }
  chunkList_.push_back(std::make_unique<TChunkIDAT>(*this));
  chunkList_.push_back(std::make_unique<TChunkIEND>(*this));

  header.width = static_cast<std::uint32_t>(bitmap.width());
  header.height = static_cast<std::uint32_t>(bitmap.height());
  header.bitDepth = static_cast<std::uint8_t>(palette ? bits : 8);
  header.colourType = palette ? kPaletteColourType : kRgbColourType;
  header.compressionMethod = 0;
  header.filterMethod = 0;
  header.interlaceMethod = 0;
  interlaceSetting = 0;

  // The picture is the bitmap itself, shared: indexed rows are written as
  // they stand and the others are converted a row at a time while writing.
  PngDecodedImage& image = header.decodedImage;
  image.width = bitmap.width();
  image.height = bitmap.height();
  image.bitCount = palette ? bits : 24;
  image.indexed = palette;
  image.pixels = bitmap;
  if (bitmap.pixelFormat() == PixelFormat::FormatDevice)
    image.pixels.setPixelFormat(PixelFormat::Format32Bit);
  if (palette) {
    const std::size_t entries = std::size_t{1} << bits;
    const Palette& own = bitmap.palette();
    for (std::size_t i = 0; i < std::min(entries, own.size()); ++i) image.colourTable[i] = own[i];
    image.colourCount = static_cast<int>(entries);
    plte->entryCount = static_cast<int>(entries);
  }

  if (trns != nullptr) {
    std::vector<std::uint8_t> data;
    if (palette) {
      // Only the entries the PLTE chunk holds can be marked; a colour that
      // is not among them makes entry 0 transparent.
      const PaletteEntry wanted = PaletteEntry::of(key);
      const auto begin = image.colourTable.begin();
      const auto end = begin + image.colourCount;
      const auto found = std::find(begin, end, wanted);
      const std::size_t index = found == end ? 0 : static_cast<std::size_t>(found - begin);
      data.assign(index, 255);
      data.push_back(0);
    } else {
      data = {0, redOf(key), 0, greenOf(key), 0, blueOf(key)};
    }
    trns->setPayload(std::move(data));
  }
}

std::vector<std::uint8_t> pngFileData(const Bitmap& bitmap) {
  TPNGObject png;
  png.assignFromBitmap(bitmap);
  PngMemoryOutputStream stream;
  png.writeToStream(stream);
  return stream.bytes();
}

void writePngFile(const Bitmap& bitmap, const std::string& path) {
  TPNGObject png;
  png.assignFromBitmap(bitmap);
  PngFileOutputStream stream(path);
  png.writeToStream(stream);
  stream.close();
}

}  // namespace pixmend
