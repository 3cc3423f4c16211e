/*
 * Turns a parsed PNG stream into an animated picture in two passes. The first walks the chunk list
 * and gathers checked frame descriptions; the second decodes the frames, draws them in turn on one
 * shared canvas and takes a snapshot after each. A frame with data of its own is wrapped as a
 * small PNG stream and sent through the ordinary decoder. Inconsistent chunks throw
 * DamagedAnimation, which both entry points catch to fall back to the still or to an empty
 * picture, while OutOfMemoryError travels on to the caller.
 */
#include "formats/png/apng_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "core/alpha.h"
#include "core/animation.h"
#include "core/error.h"
#include "core/out_of_memory.h"
#include "formats/png/apng_pixels.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_stream.h"

namespace pixmend {

namespace {

enum DisposeOp : std::uint8_t { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum BlendOp : std::uint8_t { kBlendSource = 0, kBlendOver = 1 };

// The animation chunks do not describe frames that can be shown; the reader
// falls back to the default image.
struct DamagedAnimation {};

// Once frameControlOf has returned one, its rectangle is not empty and lies inside the canvas.
// FrameCanvas relies on that and checks no bounds itself.
struct FrameControl {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  int delayMs = 0;
  std::uint8_t dispose = kDisposeNone;
  std::uint8_t blend = kBlendSource;
  // The frame's pixels are the default image's (IDAT), not fdAT data.
  bool defaultImage = false;
  // The zlib stream of the frame, gathered from its fdAT chunks.
  std::vector<std::uint8_t> data;
};

// delay_num / delay_den seconds in milliseconds, rounded; a zero
// denominator means hundredths.
int delayOf(std::uint16_t numerator, std::uint16_t denominator) {
  // Adding half the denominator rounds to the nearest millisecond: 1/30 gives (1000 + 15) / 30 =
  // 33. The largest sum, 65535 * 1000 + 32767, fits 32 bits.
  const std::uint32_t den = denominator == 0 ? 100 : denominator;
  return static_cast<int>((std::uint32_t{numerator} * 1000 + den / 2) / den);
}

FrameControl frameControlOf(const std::vector<std::uint8_t>& p, const TChunkIHDR& header) {
  // 26 bytes are the sequence number (4), size and position (16), the delay fraction (4) and the
  // two operations (2). The sequence number has been checked by takeSequence, so reading starts at
  // byte 4.
  if (p.size() != 26) throw DamagedAnimation();
  FrameControl frame;
  frame.width = readBigEndian32(p.data() + 4);
  frame.height = readBigEndian32(p.data() + 8);
  frame.left = readBigEndian32(p.data() + 12);
  frame.top = readBigEndian32(p.data() + 16);
  frame.delayMs = delayOf(static_cast<std::uint16_t>(p[20] << 8 | p[21]),
                          static_cast<std::uint16_t>(p[22] << 8 | p[23]));
  frame.dispose = p[24];
  frame.blend = p[25];
  // 64-bit sums: each field may be up to 2^32 - 1.
  if (frame.width == 0 || frame.height == 0 ||
      std::uint64_t{frame.left} + frame.width > header.width ||
      std::uint64_t{frame.top} + frame.height > header.height || frame.dispose > kDisposePrevious ||
      frame.blend > kBlendOver)
    throw DamagedAnimation();
  return frame;
}

// Borrows the colour chunks from the TPNGObject's list, so it must not outlive that object.
struct AnimationChunks {
  std::uint32_t declaredFrames = 0;
  std::uint32_t plays = 0;
  std::vector<FrameControl> frames;
  // The chunks before the image data that shape how pixels decode.
  std::vector<const TChunk*> colourChunks;
};

// Gathers acTL, fcTL and fdAT in stream order, checking the sequence
// numbers and where the chunks stand; nullopt without acTL.
std::optional<AnimationChunks> animationChunksOf(const TPNGObject& png) {
  const TChunkIHDR& header = *png.header();
  AnimationChunks chunks;
  bool animated = false;
  bool imageDataSeen = false;
  std::uint32_t sequence = 0;
  // fcTL and fdAT share one counter from 0, for example fcTL 0, fcTL 1, fdAT 2, fdAT 3, fcTL 4; a
  // gap, a repeat or a swap is damage. The size check also makes it valid to skip the first 4
  // bytes of an fdAT payload below.
  const auto takeSequence = [&](const std::vector<std::uint8_t>& p) {
    if (p.size() < 4 || readBigEndian32(p.data()) != sequence) throw DamagedAnimation();
    ++sequence;
  };
  for (const auto& chunk : png.chunkList()) {
    const ChunkType& type = chunk->chunkType();
    const auto& p = chunk->payload();
    if (type == chunkTypeOf("IDAT")) {
      imageDataSeen = true;
    } else if (type == chunkTypeOf("acTL")) {
      // An acTL after the image data does not make the file animated.
      if (imageDataSeen || animated) continue;
      if (p.size() != 8) throw DamagedAnimation();
      animated = true;
      chunks.declaredFrames = readBigEndian32(p.data());
      chunks.plays = readBigEndian32(p.data() + 4);
    } else if (type == chunkTypeOf("fcTL")) {
      // Before an acTL has been met the chunk is passed over and its number is not counted.
      if (!animated) continue;
      takeSequence(p);
      FrameControl frame = frameControlOf(p, header);
      // An fcTL ahead of IDAT describes the default image, so it has to be the first frame and
      // cover the whole canvas. A second fcTL ahead of IDAT fails because frames is no longer
      // empty.
      frame.defaultImage = !imageDataSeen;
      if (frame.defaultImage &&
          (!chunks.frames.empty() || frame.width != header.width || frame.height != header.height ||
           frame.left != 0 || frame.top != 0))
        throw DamagedAnimation();
      chunks.frames.push_back(std::move(frame));
    } else if (type == chunkTypeOf("fdAT")) {
      if (!animated) continue;
      takeSequence(p);
      // Data needs a frame to belong to: an fdAT before the first fcTL, or right after the fcTL of
      // the default image, has none.
      if (chunks.frames.empty() || chunks.frames.back().defaultImage) throw DamagedAnimation();
      std::vector<std::uint8_t>& data = chunks.frames.back().data;
      // The zlib stream may be cut at any byte, so the pieces are joined without their sequence
      // numbers before anything is inflated.
      withOutOfMemoryError([&] { data.insert(data.end(), p.begin() + 4, p.end()); });
    } else if (!imageDataSeen && (type == chunkTypeOf("PLTE") || type == chunkTypeOf("tRNS") ||
                                  type == chunkTypeOf("gAMA") || type == chunkTypeOf("sRGB") ||
                                  type == chunkTypeOf("iCCP"))) {
      chunks.colourChunks.push_back(chunk.get());
    }
  }
  if (!animated) return std::nullopt;
  // Also guarantees at least one frame, which the calls of front() in composite and
  // firstPngFrameOf depend on.
  if (chunks.frames.empty() || chunks.frames.size() != chunks.declaredFrames)
    throw DamagedAnimation();
  for (const FrameControl& frame : chunks.frames)
    if (!frame.defaultImage && frame.data.empty()) throw DamagedAnimation();
  return chunks;
}

// The frame's pixels as a PNG stream of their own: the header with the
// frame's size, the chunks that shape the colours, the data as IDAT.
std::vector<std::uint8_t> framePngStream(const TChunkIHDR& header, const AnimationChunks& chunks,
                                         const FrameControl& frame) {
  PngMemoryOutputStream stream;
  stream.write(kPngSignature.data(), kPngSignature.size());
  // Starting from a copy of the original header keeps bit depth, colour type and interlacing; the
  // first 8 bytes, width and height, are replaced.
  std::vector<std::uint8_t> ihdr = header.payload();
  writeBigEndian32(ihdr.data(), frame.width);
  writeBigEndian32(ihdr.data() + 4, frame.height);
  writeChunk(stream, chunkTypeOf("IHDR"), ihdr.data(), ihdr.size());
  // These go out in stream order and ahead of IDAT, as the palette and transparency have to be
  // known before pixels are decoded.
  for (const TChunk* chunk : chunks.colourChunks)
    writeChunk(stream, chunk->chunkType(), chunk->payload().data(), chunk->payload().size());
  writeChunk(stream, chunkTypeOf("IDAT"), frame.data.data(), frame.data.size());
  writeChunk(stream, chunkTypeOf("IEND"), nullptr, 0);
  return stream.bytes();
}

// Lays a straight-alpha pixel over another, as the OVER operation defines.
void blendOver(const std::uint8_t* source, std::uint8_t* target) {
  const unsigned sa = source[3];
  if (sa == 255) {
    std::memcpy(target, source, 4);
    return;
  }
  // Leaving here also keeps the divisor below from being zero, as it would be for a clear source
  // over a clear target.
  if (sa == 0) return;
  // Target alpha weighted by what the source lets through, scaled by 255.
  const unsigned da = target[3] * (255 - sa);
  // Both alphas are on a scale of 255 * 255, so colours are divided once and rounded once. Source
  // 200 at alpha 128 over an opaque 100: da = 255 * 127 = 32385, the sum is 65025, and the colour
  // is (6528000 + 3238500 + 32512) / 65025 = 150, with alpha 255.
  const unsigned outAlpha255 = sa * 255 + da;
  for (int c = 0; c < 3; ++c)
    target[c] = static_cast<std::uint8_t>(
        (source[c] * sa * 255 + target[c] * da + outAlpha255 / 2) / outAlpha255);
  target[3] = static_cast<std::uint8_t>((outAlpha255 + 127) / 255);
}

// The animation's full area as packed BGRA, transparent black at the start because the vector is
// zero-filled. For each frame the order is draw, picture, then clear or restore, so that disposal
// shows in the next frame and not in this one.
class FrameCanvas {
 public:
  FrameCanvas(int width, int height)
      : width_(static_cast<std::size_t>(width)), height_(height), pixels_(withOutOfMemoryError([&] {
          return std::vector<std::uint8_t>(width_ * 4 * static_cast<std::size_t>(height));
        })) {}

  void draw(const FrameControl& frame, const std::vector<std::uint8_t>& bgra) {
    const std::size_t count = frame.width;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
      // The input holds the frame's rectangle alone, so its rows are count * 4 bytes apart, while
      // those of the canvas are width_ * 4 apart.
      const std::uint8_t* in = bgra.data() + std::size_t{y} * count * 4;
      std::uint8_t* out = at(frame.left, frame.top + y);
      if (frame.blend == kBlendSource) {
        std::memcpy(out, in, count * 4);
      } else {
        for (std::size_t x = 0; x < count; ++x) blendOver(in + 4 * x, out + 4 * x);
      }
    }
  }

  void clear(const FrameControl& frame) {
    for (std::uint32_t y = 0; y < frame.height; ++y)
      std::memset(at(frame.left, frame.top + y), 0, std::size_t{frame.width} * 4);
  }

  // Copies row by row through row(), so the bitmap's rows need not lie in memory as the packed
  // canvas does.
  Bitmap picture() const {
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::Format32BitAlpha);
    bitmap.setSizeForOverwrite(static_cast<int>(width_), height_);
    for (int y = 0; y < height_; ++y)
      std::memcpy(bitmap.row(y), pixels_.data() + static_cast<std::size_t>(y) * width_ * 4,
                  width_ * 4);
    return bitmap;
  }

  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void restore(const std::vector<std::uint8_t>& pixels) { pixels_ = pixels; }

 private:
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
    return pixels_.data() + (std::size_t{y} * width_ + x) * 4;
  }

  // Must stay declared before pixels_, whose initialiser reads it: members are initialised in
  // order of declaration.
  std::size_t width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

Bitmap composite(const TPNGObject& png, const AnimationChunks& chunks, const Bitmap& still) {
  const TChunkIHDR& header = *png.header();
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  // Every frame becomes a whole canvas: the sum is checked before any is made.
  FramePixelBudget budget;
  // A frame counts as a full canvas however small its rectangle is: ten frames of 10 x 10 on a
  // 1000 x 1000 canvas are added as ten canvases.
  for (std::size_t i = 0; i < chunks.frames.size(); ++i) budget.add(width, height);

  FrameCanvas canvas(width, height);
  std::vector<AnimationFrame> frames;
  std::vector<std::uint8_t> saved;
  // Decided over all frames together, so that they end in one layout; a single translucent frame
  // keeps the alpha in all of them.
  bool opaque = true;
  for (std::size_t i = 0; i < chunks.frames.size(); ++i) {
    const FrameControl& frame = chunks.frames[i];
    std::vector<std::uint8_t> bgra;
    if (frame.defaultImage) {
      bgra = bgraPixelsOf(still);
    } else {
      try {
        bgra = bgraPixelsOf(readPngData(framePngStream(header, chunks, frame)));
      } catch (const OutOfMemoryError&) {
        // Lack of memory says nothing about the file, so it is passed on and not answered with the
        // still.
        throw;
      } catch (const Error&) {
        throw DamagedAnimation();
      }
    }
    // Disposing to the previous state has no previous state on the first
    // frame: it clears, as disposing to the background does.
    std::uint8_t dispose = frame.dispose;
    if (dispose == kDisposePrevious && i == 0) dispose = kDisposeBackground;
    // The state to return to is the canvas before this frame, so the copy has to be taken ahead of
    // draw.
    if (dispose == kDisposePrevious) saved = canvas.pixels();
    canvas.draw(frame, bgra);
    AnimationFrame shown{canvas.picture(), frame.delayMs};
    opaque = opaque && isFullyOpaque(shown.picture);
    frames.push_back(std::move(shown));
    // Disposal touches the frame's own rectangle, not the rest of the canvas.
    if (dispose == kDisposeBackground) canvas.clear(frame);
    if (dispose == kDisposePrevious) canvas.restore(saved);
  }
  if (opaque)
    for (AnimationFrame& frame : frames) dropOpaqueAlpha(frame.picture);
  // The composited frames are built from bare pixels, so the metadata has to be brought over from
  // the default image.
  frames.front().picture.setMetadata(still.metadata());
  // The unsigned count may exceed an int and is capped at INT_MAX; 0, which PNG defines as
  // endless, passes unchanged.
  const int loops = static_cast<int>(std::min<std::uint32_t>(chunks.plays, INT_MAX));
  return withAnimation(std::move(frames), loops);
}

}  // namespace

Bitmap firstPngFrameOf(const TPNGObject& png) {
  try {
    const std::optional<AnimationChunks> chunks = animationChunksOf(png);
    if (!chunks || !chunks->frames.front().defaultImage) return {};
  } catch (const DamagedAnimation&) {
    return {};
  }
  // A default image that is a frame covers the whole canvas, as animationChunksOf demands, so it
  // needs no compositing.
  return png.toBitmap();
}

Bitmap withPngAnimation(const TPNGObject& png, Bitmap still) {
  try {
    const std::optional<AnimationChunks> chunks = animationChunksOf(png);
    if (!chunks) return still;
    // composite reads still without changing it, so it is intact for the fallback even when a late
    // frame proves damaged.
    return composite(png, *chunks, still);
  } catch (const DamagedAnimation&) {
    return still;
  }
}

}  // namespace pixmend
