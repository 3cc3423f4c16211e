#include "formats/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "colour/colour_conversion.h"
#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/pixel_rows.h"
#include "core/thread_pool.h"
#include "formats/png/apng_writer.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_metadata.h"
#include "formats/png/png_object.h"
#include "formats/png/png_stream.h"

namespace pixmend {

namespace {

constexpr int kCompressionLevel = 7;
constexpr std::size_t kIdatChunkBytes = 65535;

constexpr std::uint8_t kRgbColourType = 2;
constexpr std::uint8_t kPaletteColourType = 3;
constexpr std::uint8_t kGreyAlphaColourType = 4;
constexpr std::uint8_t kRgbAlphaColourType = 6;

// Bytes a pixel takes in a written row of a colour type at 8 bits a sample.
std::size_t bytesPerPixelOf(std::uint8_t colourType) {
  switch (colourType) {
    case kGreyAlphaColourType:
      return 2;
    case kRgbAlphaColourType:
      return 4;
    default:
      return 3;
  }
}

// The deflate stream of one image; released on every path.
class Deflater {
 public:
  // windowBits 15 gives a zlib stream, -15 a raw deflate stream.
  explicit Deflater(int windowBits) {
    const int result =
        deflateInit2(&z_, kCompressionLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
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
    flush();
  }

  // Adds bytes of a stream made elsewhere.
  void append(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t take = std::min(count, kIdatChunkBytes - used_);
      std::memcpy(buffer_.data() + used_, bytes, take);
      used_ += take;
      bytes += take;
      count -= take;
      if (used_ == kIdatChunkBytes) {
        writeChunk(stream_, chunkTypeOf("IDAT"), buffer_.data(), used_);
        used_ = 0;
      }
    }
  }

  // Writes what is left as a last, shorter chunk.
  void flush() {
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

// The filtered image stream: every row as the filter-type byte 1 (Sub) and
// the row's bytes minus those one pixel to the left. Grey and colour with
// alpha are written from the alpha layout's rows; alpha is never gamma-mapped.
class RowFilter {
 public:
  struct Scratch {
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> bgrx;
  };

  RowFilter(const PngDecodedImage& image, std::uint8_t colourType,
            const std::array<std::uint8_t, 256>& ungamma)
      : pixels_(image.pixels),
        width_(static_cast<std::size_t>(image.width)),
        colourType_(colourType),
        palette_(colourType == kPaletteColourType),
        rawRowBytes_(palette_ ? (width_ * static_cast<std::size_t>(image.bitCount) + 7) / 8
                              : width_ * bytesPerPixelOf(colourType)),
        pixelStride_(palette_ ? 1 : bytesPerPixelOf(colourType)),
        ungamma_(ungamma),
        layout_(RowLayout::of(image.pixels)),
        direct24_(image.pixels.pixelFormat() == PixelFormat::Format24Bit) {}

  std::size_t filteredRowBytes() const { return rawRowBytes_ + 1; }
  Scratch scratch() const {
    return withOutOfMemoryError([&] {
      return Scratch{std::vector<std::uint8_t>(rawRowBytes_),
                     std::vector<std::uint8_t>(colourType_ == kRgbColourType ? width_ * 4 : 0)};
    });
  }

  // Writes filteredRowBytes() bytes of row y to out.
  void filterRow(int y, Scratch& scratch, std::uint8_t* out) const {
    const std::uint8_t* row = pixels_.row(y);
    std::uint8_t* raw = scratch.raw.data();
    if (palette_) {
      std::memcpy(raw, row, rawRowBytes_);
    } else if (colourType_ == kRgbAlphaColourType) {
      for (std::size_t x = 0; x < width_; ++x) {
        raw[4 * x] = ungamma_[row[4 * x + 2]];
        raw[4 * x + 1] = ungamma_[row[4 * x + 1]];
        raw[4 * x + 2] = ungamma_[row[4 * x]];
        raw[4 * x + 3] = row[4 * x + 3];
      }
    } else if (colourType_ == kGreyAlphaColourType) {
      for (std::size_t x = 0; x < width_; ++x) {
        raw[2 * x] = ungamma_[row[4 * x]];
        raw[2 * x + 1] = row[4 * x + 3];
      }
    } else if (direct24_) {
      for (std::size_t x = 0; x < width_; ++x) {
        raw[3 * x] = ungamma_[row[3 * x + 2]];
        raw[3 * x + 1] = ungamma_[row[3 * x + 1]];
        raw[3 * x + 2] = ungamma_[row[3 * x]];
      }
    } else {
      // 15-, 16- and 32-bit and masked pixels widen or cut to 8 bits a
      // component, as the conversion to Format24Bit does.
      std::uint8_t* bgrx = scratch.bgrx.data();
      decodeRow(row, static_cast<int>(width_), layout_, bgrx);
      for (std::size_t x = 0; x < width_; ++x) {
        raw[3 * x] = ungamma_[bgrx[4 * x + 2]];
        raw[3 * x + 1] = ungamma_[bgrx[4 * x + 1]];
        raw[3 * x + 2] = ungamma_[bgrx[4 * x]];
      }
    }
    out[0] = 1;  // Sub on every row
    std::uint8_t* filtered = out + 1;
    const std::size_t head = std::min(pixelStride_, rawRowBytes_);
    std::memcpy(filtered, raw, head);
    for (std::size_t i = pixelStride_; i < rawRowBytes_; ++i)
      filtered[i] = static_cast<std::uint8_t>(raw[i] - raw[i - pixelStride_]);
  }

 private:
  const Bitmap& pixels_;
  std::size_t width_;
  std::uint8_t colourType_;
  bool palette_;
  std::size_t rawRowBytes_;
  std::size_t pixelStride_;
  const std::array<std::uint8_t, 256>& ungamma_;
  RowLayout layout_;
  bool direct24_;
};

// A large image is deflated in pieces of whole rows on the thread pool. Each
// piece is a raw deflate stream primed with the 32 KiB of filtered bytes
// before it as its dictionary, so it may refer back across the seam as one
// stream would; every piece but the last ends with a sync flush (an empty
// stored block that brings it to a byte boundary) and the last with the final
// block, so that the pieces laid end to end, behind the zlib header and
// followed by the Adler-32 of the whole (combined from the pieces'), are one
// valid zlib stream. The pieces do not depend on how many threads there are.
// Smaller images keep the single stream: their bytes stay as they were.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::uint64_t kPiecesFrom = 4;
constexpr std::size_t kDictionaryBytes = 32768;

struct Piece {
  std::vector<std::uint8_t> compressed;
  uLong adler = 1;
  uLong length = 0;
};

// Deflates rows [first, last): the rows before it that hold its dictionary
// are filtered again here rather than kept from the piece before.
Piece deflatePiece(const RowFilter& filter, int first, int last, bool final) {
  const std::size_t rowBytes = filter.filteredRowBytes();
  const int dictionaryRows =
      first == 0 ? 0
                 : std::min(first, static_cast<int>((kDictionaryBytes + rowBytes - 1) / rowBytes));
  const int from = first - dictionaryRows;
  std::vector<std::uint8_t> input = withOutOfMemoryError(
      [&] { return std::vector<std::uint8_t>(static_cast<std::size_t>(last - from) * rowBytes); });
  RowFilter::Scratch scratch = filter.scratch();
  for (int y = from; y < last; ++y)
    filter.filterRow(y, scratch, input.data() + static_cast<std::size_t>(y - from) * rowBytes);
  const std::size_t dictionaryBytes =
      std::min<std::size_t>(kDictionaryBytes, static_cast<std::size_t>(dictionaryRows) * rowBytes);
  const std::size_t start = static_cast<std::size_t>(dictionaryRows) * rowBytes;

  Piece piece;
  piece.length = static_cast<uLong>(input.size() - start);
  piece.adler =
      adler32(adler32(0, nullptr, 0), input.data() + start, static_cast<uInt>(piece.length));
  Deflater deflater(-MAX_WBITS);
  z_stream& z = deflater.stream();
  if (dictionaryBytes > 0) {
    const int result = deflateSetDictionary(&z, input.data() + start - dictionaryBytes,
                                            static_cast<uInt>(dictionaryBytes));
    if (result != Z_OK) throw EPNGZLIBError(result);
  }
  z.next_in = input.data() + start;
  z.avail_in = static_cast<uInt>(piece.length);
  const int flush = final ? Z_FINISH : Z_SYNC_FLUSH;
  withOutOfMemoryError([&] { piece.compressed.resize(deflateBound(&z, piece.length) + 16); });
  for (;;) {
    z.next_out = piece.compressed.data() + z.total_out;
    z.avail_out = static_cast<uInt>(piece.compressed.size() - z.total_out);
    const int result = deflate(&z, flush);
    if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END)
      throw EPNGZLIBError(result);
    const bool done = final ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0);
    if (done) break;
    withOutOfMemoryError([&] { piece.compressed.resize(piece.compressed.size() * 2); });
  }
  piece.compressed.resize(z.total_out);
  return piece;
}

// Writes the image as one zlib stream made of pieces, a batch at a time so
// that only a few pieces are held at once.
void writePieces(const RowFilter& filter, int height, IdatWriter& writer) {
  const int rowsPerPiece =
      static_cast<int>(std::max<std::size_t>(1, kPieceBytes / filter.filteredRowBytes()));
  const int pieceCount = (height + rowsPerPiece - 1) / rowsPerPiece;
  ThreadPool& pool = ThreadPool::shared();
  const int batch = std::max(1, pool.threadCount()) * 4;

  // The zlib header deflate writes for level 7 and a 32 KiB window: no
  // dictionary, the "maximum compression" level flags.
  const unsigned levelFlags = 3;
  unsigned zlibHeader = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | levelFlags << 6;
  zlibHeader += 31 - zlibHeader % 31;
  const std::uint8_t head[2] = {static_cast<std::uint8_t>(zlibHeader >> 8),
                                static_cast<std::uint8_t>(zlibHeader)};
  writer.append(head, sizeof head);

  uLong adler = adler32(0, nullptr, 0);
  std::vector<Piece> pieces(static_cast<std::size_t>(batch));
  for (int begin = 0; begin < pieceCount; begin += batch) {
    const int count = std::min(batch, pieceCount - begin);
    pool.run(count, [&](int task, int) {
      const int index = begin + task;
      const int first = index * rowsPerPiece;
      const int last = std::min(height, first + rowsPerPiece);
      pieces[static_cast<std::size_t>(task)] =
          deflatePiece(filter, first, last, index == pieceCount - 1);
    });
    for (int i = 0; i < count; ++i) {
      Piece& piece = pieces[static_cast<std::size_t>(i)];
      writer.append(piece.compressed.data(), piece.compressed.size());
      adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
      piece = Piece{};
    }
  }
  std::uint8_t tail[4];
  writeBigEndian32(tail, static_cast<std::uint32_t>(adler));
  writer.append(tail, sizeof tail);
  writer.flush();
}

// Whether every pixel of an alpha-layout picture has red, green and blue
// equal, hidden colours of clear pixels included, so grey with alpha keeps
// every byte.
bool everyPixelIsGrey(const Bitmap& bitmap) {
  const auto width = static_cast<std::size_t>(bitmap.width());
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.row(y);
    for (std::size_t x = 0; x < width; ++x)
      if (row[4 * x] != row[4 * x + 1] || row[4 * x + 1] != row[4 * x + 2]) return false;
  }
  return true;
}

// The colour type a bitmap is written as. An embedded profile is a colour
// one, which a grey image cannot carry, so grey with alpha is only chosen
// without a profile.
std::uint8_t colourTypeFor(const Bitmap& bitmap) {
  if (bitmap.bitsPerPixel() < 16) return kPaletteColourType;
  if (bitmap.pixelFormat() != PixelFormat::Format32BitAlpha) return kRgbColourType;
  return bitmap.iccProfile().empty() && everyPixelIsGrey(bitmap) ? kGreyAlphaColourType
                                                                 : kRgbAlphaColourType;
}

// The tRNS payload of a palette image of `entries` entries (those past the
// bitmap's palette are opaque black): each entry's alpha, with every entry of
// the transparent colour clear (entry 0 when none has it), as the colour key
// made every pixel of that colour transparent, cut after the last entry that
// is not opaque; empty when all are opaque.
std::vector<std::uint8_t> paletteTransparency(const Palette& own, std::size_t entries,
                                              std::optional<ColourValue> key) {
  std::vector<PaletteEntry> table(entries);
  std::copy_n(own.begin(), std::min(entries, own.size()), table.begin());
  std::vector<std::uint8_t> alpha;
  for (const PaletteEntry& e : table) alpha.push_back(e.alpha);
  if (key) {
    bool found = false;
    for (std::size_t i = 0; i < entries; ++i) {
      if (table[i].colour() != *key) continue;
      alpha[i] = 0;
      found = true;
    }
    if (!found) alpha[0] = 0;
  }
  const auto lastClear =
      std::find_if(alpha.rbegin(), alpha.rend(), [](std::uint8_t a) { return a != 255; });
  alpha.erase(lastClear.base(), alpha.end());
  return alpha;
}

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
  const RowFilter filter(image, header->colourType, owner().ungammaMap);
  IdatWriter writer(stream);
  const std::uint64_t streamBytes = static_cast<std::uint64_t>(filter.filteredRowBytes()) *
                                    static_cast<std::uint64_t>(image.height);
  if (streamBytes < kPiecesFrom * kPieceBytes) {
    // One deflate stream, fed a row at a time.
    Deflater deflater(MAX_WBITS);
    std::vector<std::uint8_t> filtered(filter.filteredRowBytes());
    RowFilter::Scratch scratch = filter.scratch();
    for (int y = 0; y < image.height; ++y) {
      filter.filterRow(y, scratch, filtered.data());
      writer.compress(deflater, filtered.data(), filtered.size());
    }
    writer.finish(deflater);
    return;
  }
  writePieces(filter, image.height, writer);
}

void TPNGObject::assignFromBitmap(const Bitmap& bitmap) {
  // Nothing can be written for a picture without pixels.
  if (bitmap.isEmpty()) throw EPNGNoImageData();
  // Every image written with a profile is a colour one: a profile it cannot carry (a
  // grey or CMYK one, one that does not open) would mislabel the pixels, so
  // they are written in sRGB instead, converted on a copy.
  if (!bitmap.iccProfile().empty() && !isEmbeddableRgbProfile(bitmap.iccProfile())) {
    Bitmap converted = bitmap;
    convertToSrgb(converted);
    assignFromBitmap(converted);
    return;
  }
  const bool transparent = bitmap.transparent();
  const ColourValue key = transparent ? bitmap.transparentColour() : kBlack;
  clear();
  const int bits = bitmap.bitsPerPixel();
  const std::uint8_t colourType = colourTypeFor(bitmap);
  const bool palette = colourType == kPaletteColourType;
  const bool alphaChannel = colourType == kGreyAlphaColourType || colourType == kRgbAlphaColourType;
  chunkList_.push_back(std::make_unique<TChunkIHDR>(*this));
  auto& header = static_cast<TChunkIHDR&>(*chunkList_.back());
  // The profile, EXIF and XMP go before PLTE and IDAT, as the standard
  // places iCCP and eXIf; nothing is added for a bitmap without them.
  if (bitmap.metadata()) appendMetadataChunks(*this, *bitmap.metadata());
  TChunkPLTE* plte = nullptr;
  if (palette) {
    chunkList_.push_back(std::make_unique<TChunkPLTE>(*this));
    plte = static_cast<TChunkPLTE*>(chunkList_.back().get());
  }
  // Grey and colour with alpha have no tRNS (the standard forbids it): the
  // alpha channel says all there is.
  std::vector<std::uint8_t> transparency;
  if (palette)
    transparency = paletteTransparency(bitmap.palette(), std::size_t{1} << bits,
                                       transparent ? std::optional(key) : std::nullopt);
  else if (transparent && !alphaChannel)
    transparency = {0, redOf(key), 0, greenOf(key), 0, blueOf(key)};
  TChunktRNS* trns = nullptr;
  if (!transparency.empty()) {
    chunkList_.push_back(std::make_unique<TChunktRNS>(*this));
    trns = static_cast<TChunktRNS*>(chunkList_.back().get());
  }
  chunkList_.push_back(std::make_unique<TChunkIDAT>(*this));
  chunkList_.push_back(std::make_unique<TChunkIEND>(*this));

  header.width = static_cast<std::uint32_t>(bitmap.width());
  header.height = static_cast<std::uint32_t>(bitmap.height());
  header.bitDepth = static_cast<std::uint8_t>(palette ? bits : 8);
  header.colourType = colourType;
  header.compressionMethod = 0;
  header.filterMethod = 0;
  header.interlaceMethod = 0;
  interlaceSetting = 0;

  // The picture is the bitmap itself, shared: indexed rows are written as
  // they stand and the others are converted a row at a time while writing.
  PngDecodedImage& image = header.decodedImage;
  image.width = bitmap.width();
  image.height = bitmap.height();
  image.bitCount = palette ? bits : alphaChannel ? 32 : 24;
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

  if (trns != nullptr) trns->setPayload(std::move(transparency));
}

std::vector<std::uint8_t> pngFileData(const Bitmap& bitmap) {
  if (bitmap.isAnimated()) {
    PngMemoryOutputStream stream;
    writeApngStream(bitmap, stream);
    return stream.bytes();
  }
  TPNGObject png;
  png.assignFromBitmap(bitmap);
  PngMemoryOutputStream stream;
  png.writeToStream(stream);
  return stream.bytes();
}

void writePngFile(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.isAnimated()) {
    PngFileOutputStream stream(path);
    writeApngStream(bitmap, stream);
    stream.close();
    return;
  }
  TPNGObject png;
  png.assignFromBitmap(bitmap);
  PngFileOutputStream stream(path);
  png.writeToStream(stream);
  stream.close();
}

}  // namespace pixmend
