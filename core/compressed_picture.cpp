#include "core/compressed_picture.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "core/error.h"
#include "core/thread_pool.h"

namespace pixmend {

namespace {

// Bytes of pixels in one strip, rounded down to whole rows (at least one).
// Strips of this size compress within a few percent of one stream, and a
// 24-megapixel photo gives enough of them to keep every processor busy.
constexpr std::size_t kStripBytes = std::size_t{1} << 20;
// zstd's fastest regular level: on photos after the filter, higher levels
// take longer for little gain (see bench/compression_bench.cpp).
constexpr int kCompressionLevel = 1;

// How each byte is predicted before compression. Photos change slowly from
// one pixel to the next, so the difference from the same channel of the left
// neighbour is mostly small, and zstd packs those far better than the pixels
// themselves. Palette indices have no such order and stay as they are.
enum class RowFilter {
  None,
  LeftByte3,  // 24 bits a pixel: the byte three to the left
  LeftByte4,  // 32 bits a pixel: the byte four to the left
  LeftWord,   // 16 bits a pixel: the 16-bit word to the left
};

RowFilter filterFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16:
      return RowFilter::LeftWord;
    case 24:
      return RowFilter::LeftByte3;
    case 32:
      return RowFilter::LeftByte4;
    default:
      return RowFilter::None;
  }
}

// The whole row is filtered, padding included, so that every byte comes back.
// Differences wrap around modulo 256 (or 65536), which keeps them reversible.
template <std::size_t Distance>
void subtractLeftBytes(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  const std::size_t head = std::min(size, Distance);
  std::memcpy(out, in, head);
  for (std::size_t i = head; i < size; ++i)
    out[i] = static_cast<std::uint8_t>(in[i] - in[i - Distance]);
}

// The inverse of subtractLeftBytes, in place. The running sums stay in
// registers, a whole pixel at a time, instead of being read back from the
// row byte by byte.
template <std::size_t Distance>
void addLeftBytes(std::uint8_t* row, std::size_t size) {
  if (size <= Distance) return;
  std::uint8_t sum[Distance];
  std::memcpy(sum, row, Distance);
  std::size_t i = Distance;
  for (; i + Distance <= size; i += Distance) {
    for (std::size_t c = 0; c < Distance; ++c) {
      sum[c] = static_cast<std::uint8_t>(sum[c] + row[i + c]);
      row[i + c] = sum[c];
    }
  }
  for (; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - Distance]);
}

std::uint16_t wordAt(const std::uint8_t* p) {
  std::uint16_t word = 0;
  std::memcpy(&word, p, 2);
  return word;
}

void putWord(std::uint8_t* p, std::uint16_t word) { std::memcpy(p, &word, 2); }

// Rows are whole 32-bit words long, so a row holds whole 16-bit words.
void subtractLeftWords(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  if (size < 2) return;
  putWord(out, wordAt(in));
  for (std::size_t i = 2; i + 2 <= size; i += 2)
    putWord(out + i, static_cast<std::uint16_t>(wordAt(in + i) - wordAt(in + i - 2)));
}

void addLeftWords(std::uint8_t* row, std::size_t size) {
  if (size < 2) return;
  std::uint16_t sum = wordAt(row);
  for (std::size_t i = 2; i + 2 <= size; i += 2) {
    sum = static_cast<std::uint16_t>(sum + wordAt(row + i));
    putWord(row + i, sum);
  }
}

void filterRows(RowFilter filter, std::span<const std::uint8_t> in, std::uint8_t* out,
                std::size_t stride) {
  for (std::size_t at = 0; at < in.size(); at += stride) {
    switch (filter) {
      case RowFilter::LeftByte3:
        subtractLeftBytes<3>(in.data() + at, out + at, stride);
        break;
      case RowFilter::LeftByte4:
        subtractLeftBytes<4>(in.data() + at, out + at, stride);
        break;
      case RowFilter::LeftWord:
        subtractLeftWords(in.data() + at, out + at, stride);
        break;
      case RowFilter::None:
        std::memcpy(out + at, in.data() + at, stride);
        break;
    }
  }
}

void unfilterRows(RowFilter filter, std::span<std::uint8_t> rows, std::size_t stride) {
  for (std::size_t at = 0; at < rows.size(); at += stride) {
    switch (filter) {
      case RowFilter::LeftByte3:
        addLeftBytes<3>(rows.data() + at, stride);
        break;
      case RowFilter::LeftByte4:
        addLeftBytes<4>(rows.data() + at, stride);
        break;
      case RowFilter::LeftWord:
        addLeftWords(rows.data() + at, stride);
        break;
      case RowFilter::None:
        break;
    }
  }
}

// The pixel block cut into strips of whole rows, in the block's own order.
class Strips {
 public:
  Strips(std::size_t stride, int height)
      : stride_(stride),
        rowsPerStrip_(std::max<std::size_t>(1, kStripBytes / stride)),
        height_(static_cast<std::size_t>(height)) {}

  int count() const { return static_cast<int>((height_ + rowsPerStrip_ - 1) / rowsPerStrip_); }

  template <typename Byte>
  std::span<Byte> of(std::span<Byte> block, int strip) const {
    const std::size_t firstRow = static_cast<std::size_t>(strip) * rowsPerStrip_;
    const std::size_t rows = std::min(rowsPerStrip_, height_ - firstRow);
    return block.subspan(firstRow * stride_, rows * stride_);
  }

  std::size_t bytesOf(int strip) const {
    const std::size_t firstRow = static_cast<std::size_t>(strip) * rowsPerStrip_;
    return std::min(rowsPerStrip_, height_ - firstRow) * stride_;
  }

 private:
  std::size_t stride_;
  std::size_t rowsPerStrip_;
  std::size_t height_;
};

struct CompressionContextFree {
  void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
struct DecompressionContextFree {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};
using CompressionContext = std::unique_ptr<ZSTD_CCtx, CompressionContextFree>;
using DecompressionContext = std::unique_ptr<ZSTD_DCtx, DecompressionContextFree>;

// What a thread keeps from one picture to the next. Memory touched for the
// first time is slow on the machines the program runs on, so the contexts
// and the strip buffer stay with the thread instead of being made anew for
// every picture: about 2 MiB a thread that ever compressed.
struct StripWork {
  CompressionContext compressor;
  DecompressionContext decompressor;
  std::vector<std::uint8_t> filtered;
};

StripWork& stripWork() {
  thread_local StripWork work;
  return work;
}

ZSTD_CCtx* compressorOf(StripWork& work) {
  if (work.compressor == nullptr) {
    work.compressor.reset(ZSTD_createCCtx());
    if (work.compressor == nullptr) throw OutOfMemoryError();
    ZSTD_CCtx_setParameter(work.compressor.get(), ZSTD_c_compressionLevel, kCompressionLevel);
    // A checksum of every strip, so that damage shows as an error on restore
    // instead of as wrong pixels.
    ZSTD_CCtx_setParameter(work.compressor.get(), ZSTD_c_checksumFlag, 1);
  }
  return work.compressor.get();
}

ZSTD_DCtx* decompressorOf(StripWork& work) {
  if (work.decompressor == nullptr) {
    work.decompressor.reset(ZSTD_createDCtx());
    if (work.decompressor == nullptr) throw OutOfMemoryError();
  }
  return work.decompressor.get();
}

[[noreturn]] void failDamaged() { throw Error(kDamagedCompressedPictureMessage); }

}  // namespace

CompressedPicture::CompressedPicture(const Bitmap& picture)
    : width_(picture.width()),
      height_(picture.height()),
      format_(picture.pixelFormat()),
      bitsPerPixel_(picture.bitsPerPixel()),
      masks_(picture.channelMasks()),
      palette_(picture.palette()),
      transparent_(picture.transparent()),
      transparentColour_(picture.transparentColourIsAutomatic() ? kAutomaticTransparentColour
                                                                : picture.transparentColour()),
      metadata_(picture.metadata()) {
  if (picture.isEmpty()) return;
  const std::span<const std::uint8_t> block = picture.pixelBlock();
  const auto stride = static_cast<std::size_t>(picture.stride());
  const Strips strips(stride, height_);
  const int count = strips.count();
  const RowFilter filter = filterFor(bitsPerPixel_);

  // Each strip is compressed into room for its worst case, then the strips
  // are gathered into a block of the size they came to. Both are pixel
  // memory: large blocks of it are quick to touch and are reused.
  std::vector<std::size_t> roomStarts(static_cast<std::size_t>(count) + 1, 0);
  for (int strip = 0; strip < count; ++strip) {
    const auto index = static_cast<std::size_t>(strip);
    roomStarts[index + 1] = roomStarts[index] + ZSTD_compressBound(strips.bytesOf(strip));
  }
  std::vector<std::size_t> sizes(static_cast<std::size_t>(count), 0);
  {
    const PixelMemory room(roomStarts.back());
    ThreadPool::shared().run(count, [&](int strip, int) {
      StripWork& work = stripWork();
      std::span<const std::uint8_t> input = strips.of(block, strip);
      if (filter != RowFilter::None) {
        work.filtered.resize(std::max(work.filtered.size(), input.size()));
        filterRows(filter, input, work.filtered.data(), stride);
        input = std::span(work.filtered).first(input.size());
      }
      const auto index = static_cast<std::size_t>(strip);
      const std::size_t written =
          ZSTD_compress2(compressorOf(work), room.data() + roomStarts[index],
                         roomStarts[index + 1] - roomStarts[index], input.data(), input.size());
      if (ZSTD_isError(written) != 0) throw Error(ZSTD_getErrorName(written));
      sizes[index] = written;
    });
    auto stored = std::make_shared<StoredStrips>();
    std::size_t total = 0;
    stored->ends.reserve(sizes.size());
    for (const std::size_t size : sizes) stored->ends.push_back(total += size);
    stored->bytes = PixelMemory(total);
    for (std::size_t strip = 0; strip < sizes.size(); ++strip) {
      std::memcpy(stored->bytes.data() + stored->ends[strip] - sizes[strip],
                  room.data() + roomStarts[strip], sizes[strip]);
    }
    stored_ = std::move(stored);
  }
}

Bitmap CompressedPicture::restore() const {
  Bitmap picture;
  if (format_ == PixelFormat::FormatCustom) {
    picture.setMaskedLayout(bitsPerPixel_, masks_);
  } else {
    picture.setPixelFormat(format_);
  }
  picture.setPalette(palette_);
  picture.setSizeForOverwrite(width_, height_);
  picture.setTransparent(transparent_);
  picture.setTransparentColour(transparentColour_);
  picture.setMetadata(metadata_);
  if (isEmpty()) return picture;

  const auto stride = static_cast<std::size_t>(picture.stride());
  const Strips strips(stride, height_);
  const int count = strips.count();
  if (stored_ == nullptr || stored_->ends.size() != static_cast<std::size_t>(count) ||
      stored_->ends.back() != stored_->bytes.size()) {
    failDamaged();
  }
  const std::span<std::uint8_t> block = picture.pixelBlockForOverwrite();
  const RowFilter filter = filterFor(bitsPerPixel_);

  ThreadPool::shared().run(count, [&](int strip, int) {
    const auto index = static_cast<std::size_t>(strip);
    const std::size_t start = index == 0 ? 0 : stored_->ends[index - 1];
    const std::size_t end = stored_->ends[index];
    if (start > end) failDamaged();
    const std::span<std::uint8_t> rows = strips.of(block, strip);
    const std::size_t read =
        ZSTD_decompressDCtx(decompressorOf(stripWork()), rows.data(), rows.size(),
                            stored_->bytes.data() + start, end - start);
    if (ZSTD_isError(read) != 0 || read != rows.size()) failDamaged();
    unfilterRows(filter, rows, stride);
  });
  return picture;
}

}  // namespace pixmend
