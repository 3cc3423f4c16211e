/*
 * Writes an animated picture directly to an output stream: signature, header and metadata, acTL,
 * then for each frame an fcTL followed by its data, and IEND last. The first frame goes out whole
 * through the ordinary image data chunk. Later frames are compared with their predecessor, cut to
 * the changed rectangle, compressed through a temporary TPNGObject and repacked as fdAT. The fcTL
 * and fdAT chunks share one sequence counter, so a single ApngChunkWriter has to write them in
 * stream order.
 */
#include "formats/png/apng_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/colour_conversion.h"
#include "core/alpha.h"
#include "core/animation.h"
#include "formats/png/apng_pixels.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_metadata.h"
#include "formats/png/png_object.h"

namespace pixmend {

namespace {

constexpr std::uint8_t kRgbColourType = 2;
constexpr std::uint8_t kRgbAlphaColourType = 6;
// Image bytes in one fdAT; the 4-byte sequence number comes on top, so a full chunk has a payload
// of 65539 bytes.
constexpr std::size_t kDataChunkBytes = 65535;

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The smallest rectangle in which two pictures of one size differ; a single
// pixel when they are the same, as every frame must have data.
PixelRect changedRect(const std::vector<std::uint8_t>& before,
                      const std::vector<std::uint8_t>& after, int width, int height) {
  // The bounds start inside out, so the first difference sets them all, and bottom stays -1 when
  // there is none. Differences at (3, 1) and (5, 4) give left 3, right 5, top 1, bottom 4, hence a
  // rectangle 3 wide and 4 high.
  int left = width, right = -1, top = height, bottom = -1;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::size_t>(y) * rowBytes;
    const std::uint8_t* b = after.data() + static_cast<std::size_t>(y) * rowBytes;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < width; ++x) {
      if (std::memcmp(a + 4 * x, b + 4 * x, 4) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (bottom < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The part of a canvas in the layout the stream is written in: the alpha
// layout for RGBA, Format24Bit for RGB.
Bitmap layoutPicture(const std::vector<std::uint8_t>& bgra, int canvasWidth, const PixelRect& r,
                     bool alpha) {
  Bitmap picture;
  picture.setPixelFormat(alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit);
  picture.setSize(r.width, r.height);
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* in =
        bgra.data() + (static_cast<std::size_t>(r.top + y) * static_cast<std::size_t>(canvasWidth) +
                       static_cast<std::size_t>(r.left)) *
                          4;
    std::uint8_t* out = picture.row(y);
    if (alpha) {
      std::memcpy(out, in, static_cast<std::size_t>(r.width) * 4);
    } else {
      // Drops the fourth byte of each pixel, which loses nothing because RGB is chosen when no
      // frame has transparency.
      for (int x = 0; x < r.width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
    }
  }
  return picture;
}

// A header for pictures in the stream's layout; the picture it prepares is
// the one its image data chunk writes.
TChunkIHDR& addHeader(TPNGObject& png, const Bitmap& picture, std::uint8_t colourType) {
  // The chunk list owns the header through a unique_ptr, so the returned reference stays good
  // while further chunks are appended.
  png.chunkList().push_back(std::make_unique<TChunkIHDR>(png));
  auto& header = static_cast<TChunkIHDR&>(*png.chunkList().back());
  header.width = static_cast<std::uint32_t>(picture.width());
  header.height = static_cast<std::uint32_t>(picture.height());
  header.bitDepth = 8;
  header.colourType = colourType;
  png.interlaceSetting = 0;
  PngDecodedImage& image = header.decodedImage;
  image.width = picture.width();
  image.height = picture.height();
  image.bitCount = colourType == kRgbAlphaColourType ? 32 : 24;
  image.pixels = picture;
  return header;
}

// The zlib stream of a picture's rows, as the IDAT chunks of a still would
// carry it.
std::vector<std::uint8_t> imageDataOf(const Bitmap& picture, std::uint8_t colourType) {
  // A throwaway object gives the image data chunk the header and picture it works from. Since idat
  // alone is written, the buffer holds neither signature nor IHDR.
  TPNGObject png;
  addHeader(png, picture, colourType);
  TChunkIDAT idat(png);
  PngMemoryOutputStream chunks;
  idat.writeToStream(chunks);
  // Each chunk: length, type, data, CRC.
  const std::vector<std::uint8_t>& bytes = chunks.bytes();
  std::vector<std::uint8_t> data;
  // A chunk takes 12 bytes beside its data. With 100 bytes of data, the data stands at 8 to 107
  // and the next chunk starts at 112.
  for (std::size_t at = 0; at + 12 <= bytes.size();) {
    const std::size_t length = readBigEndian32(bytes.data() + at);
    data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  return data;
}

// delay_num / delay_den for a delay in milliseconds: thousandths while they
// fit 16 bits, then hundredths, then whole seconds.
std::pair<std::uint16_t, std::uint16_t> delayFraction(int delayMs) {
  // Negative delays become 0. 70000 ms does not fit as thousandths and gives 7000/100; 700000 ms
  // would need 70000 hundredths, so it gives 700/1.
  const int ms = std::max(0, delayMs);
  if (ms <= 65535) return {static_cast<std::uint16_t>(ms), 1000};
  if ((ms + 5) / 10 <= 65535) return {static_cast<std::uint16_t>((ms + 5) / 10), 100};
  return {static_cast<std::uint16_t>(std::min(65535, (ms + 500) / 1000)), 1};
}

class ApngChunkWriter {
 public:
  explicit ApngChunkWriter(PngOutputStream& stream) : stream_(stream) {}

  void frameControl(const PixelRect& r, int delayMs) {
    std::uint8_t p[26] = {};
    writeBigEndian32(p, sequence_++);
    writeBigEndian32(p + 4, static_cast<std::uint32_t>(r.width));
    writeBigEndian32(p + 8, static_cast<std::uint32_t>(r.height));
    writeBigEndian32(p + 12, static_cast<std::uint32_t>(r.left));
    writeBigEndian32(p + 16, static_cast<std::uint32_t>(r.top));
    const auto [numerator, denominator] = delayFraction(delayMs);
    p[20] = static_cast<std::uint8_t>(numerator >> 8);
    p[21] = static_cast<std::uint8_t>(numerator);
    p[22] = static_cast<std::uint8_t>(denominator >> 8);
    p[23] = static_cast<std::uint8_t>(denominator);
    // p[24] dispose NONE, p[25] blend SOURCE
    writeChunk(stream_, chunkTypeOf("fcTL"), p, sizeof p);
  }

  void frameData(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    // Each piece takes a sequence number of its own: 70000 bytes become chunks of 65535 and 4465
    // and use up two numbers.
    for (std::size_t at = 0; at < data.size(); at += kDataChunkBytes) {
      const std::size_t count = std::min(kDataChunkBytes, data.size() - at);
      chunk.resize(4 + count);
      writeBigEndian32(chunk.data(), sequence_++);
      std::memcpy(chunk.data() + 4, data.data() + at, count);
      writeChunk(stream_, chunkTypeOf("fdAT"), chunk.data(), chunk.size());
    }
  }

 private:
  PngOutputStream& stream_;
  std::uint32_t sequence_ = 0;
};

}  // namespace

void writeApngStream(const Bitmap& picture, PngOutputStream& stream) {
  if (picture.isEmpty()) throw EPNGNoImageData();
  // The caller must pass a picture that has an animation: the pointer is dereferenced as it comes.
  const Animation& animation = *picture.animation();
  const int width = picture.width();
  const int height = picture.height();

  // Every frame in the colours the file can label; the first frame's
  // metadata speaks for all of them.
  std::vector<Bitmap> frames;
  for (int i = 0; i < animation.frameCount(); ++i) {
    Bitmap frame = frameOf(picture, i);
    // The canvas has one size, and changedRect reads both buffers with the same width and height.
    if (frame.width() != width || frame.height() != height) throw EPngError();
    frame.setAnimation(nullptr);
    // Set ahead of keepOnlyEmbeddableProfile, so that all frames go through it with the same
    // metadata.
    frame.setMetadata(picture.metadata());
    keepOnlyEmbeddableProfile(frame);
    frames.push_back(std::move(frame));
  }
  // The stream has one IHDR for all frames, so a single frame with transparency puts them all in
  // RGBA.
  const bool alpha = std::any_of(frames.begin(), frames.end(), [](const Bitmap& frame) {
    return !isFullyOpaque(frame) || frame.transparent();
  });
  const std::uint8_t colourType = alpha ? kRgbAlphaColourType : kRgbColourType;

  TPNGObject head;
  std::vector<std::uint8_t> previous = bgraPixelsOf(frames.front());
  addHeader(head, layoutPicture(previous, width, {0, 0, width, height}, alpha), colourType);
  if (frames.front().metadata()) appendMetadataChunks(head, *frames.front().metadata());
  stream.write(kPngSignature.data(), kPngSignature.size());
  for (const auto& chunk : head.chunkList()) chunk->writeToStream(stream);

  std::uint8_t actl[8];
  // acTL has to stand before IDAT for the file to count as animated; a negative loop count is
  // written as 0.
  writeBigEndian32(actl, static_cast<std::uint32_t>(animation.frameCount()));
  writeBigEndian32(actl + 4, static_cast<std::uint32_t>(std::max(0, animation.loopCount)));
  writeChunk(stream, chunkTypeOf("acTL"), actl, sizeof actl);

  ApngChunkWriter writer(stream);
  // Standing before IDAT, this fcTL makes the default image the first frame, with sequence number
  // 0.
  writer.frameControl({0, 0, width, height}, animation.frames.front().delayMs);
  // Not in head's chunk list, so the loop above did not write it; its place is after acTL and the
  // first fcTL.
  TChunkIDAT idat(head);
  idat.writeToStream(stream);

  for (std::size_t i = 1; i < frames.size(); ++i) {
    std::vector<std::uint8_t> current = bgraPixelsOf(frames[i]);
    if (!alpha)  // opaque frames compare by colour alone
      for (std::size_t at = 3; at < current.size(); at += 4) current[at] = 255;
    // Comparing with the frame just before is right because dispose NONE leaves that frame on the
    // canvas, and blend SOURCE replaces alpha too, so pixels can also turn more transparent.
    const PixelRect changed = changedRect(previous, current, width, height);
    writer.frameControl(changed, animation.frames[i].delayMs);
    writer.frameData(imageDataOf(layoutPicture(current, width, changed, alpha), colourType));
    previous = std::move(current);
  }
  writeChunk(stream, chunkTypeOf("IEND"), nullptr, 0);
}

}  // namespace pixmend
