#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/png/png_chunk.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "formats/png/png_stream.h"
#include "support/pillow_frames.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The chunks of a PNG stream, to take apart and put together again.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::size_t length = readBigEndian32(bytes.data() + at);
    Chunk chunk{std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                {}};
    chunk.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

std::vector<std::uint8_t> streamOf(const std::vector<Chunk>& chunks) {
  PngMemoryOutputStream stream;
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  stream.write(kSignature, sizeof kSignature);
  for (const Chunk& chunk : chunks)
    writeChunk(stream, {chunk.type[0], chunk.type[1], chunk.type[2], chunk.type[3]},
               chunk.data.data(), chunk.data.size());
  return stream.bytes();
}

std::vector<Chunk> chunksNamed(const std::vector<Chunk>& chunks, const std::string& type) {
  std::vector<Chunk> found;
  for (const Chunk& chunk : chunks)
    if (chunk.type == type) found.push_back(chunk);
  return found;
}

// The nth chunk of a type, counted from 0.
Chunk& nth(std::vector<Chunk>& chunks, const std::string& type, int n) {
  for (Chunk& chunk : chunks)
    if (chunk.type == type && n-- == 0) return chunk;
  throw std::logic_error("no such chunk: " + type);
}

std::vector<std::uint8_t> be32(std::uint32_t value) {
  std::vector<std::uint8_t> bytes(4);
  writeBigEndian32(bytes.data(), value);
  return bytes;
}

// An fcTL payload: sequence, size, offset, delay, dispose, blend.
std::vector<std::uint8_t> frameControl(std::uint32_t sequence, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t left, std::uint32_t top,
                                       std::uint8_t dispose = 0, std::uint8_t blend = 0) {
  std::vector<std::uint8_t> p;
  for (std::uint32_t v : {sequence, width, height, left, top}) {
    const auto b = be32(v);
    p.insert(p.end(), b.begin(), b.end());
  }
  p.insert(p.end(), {0, 50, 0x03, 0xE8, dispose, blend});  // 50/1000 s
  return p;
}

// Frames that differ from one another, with clear pixels and opaque ones.
Bitmap threeFrameAnimation(int width, int height) {
  std::vector<AnimationFrame> frames;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = rgba.data() + static_cast<std::size_t>(y * width + x) * 4;
        const bool inside = x >= i && x < i + 4 && y >= 1 && y < 5;
        p[0] = static_cast<std::uint8_t>(40 * x + 60 * i);
        p[1] = static_cast<std::uint8_t>(30 * y);
        p[2] = inside ? 255 : 20;
        p[3] = (x + y + i) % 5 == 0 ? 0 : 255;
      }
    frames.push_back({test::makeRgbaBitmap(width, height, rgba), 40 + 10 * i});
  }
  return withAnimation(std::move(frames), 2);
}

class ApngTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::writeAnimationSamples(folder_.path())); }
  void TearDown() override { setMaxPixels(kDefaultMaxPixels); }
  std::string sample(const std::string& name) const { return folder_.file(name); }

  test::TemporaryFolder folder_;
};

const char* const kSamples[] = {"apng_none_source.png",       "apng_none_over.png",
                                "apng_background_source.png", "apng_background_over.png",
                                "apng_previous_source.png",   "apng_previous_over.png",
                                "apng_palette.png",           "apng_rgb.png"};

// Every dispose and blend operation composites as Pillow's reader does; the
// samples' alpha is 0 or 255, where every compositing rule agrees.
TEST_F(ApngTest, FramesAreCompositedAsPillowDoes) {
  for (const char* name : kSamples) {
    const test::PillowFrames expected = test::decodeFramesWithPillow(sample(name));
    ASSERT_TRUE(expected.read) << name;
    const Bitmap picture = readPngFile(sample(name));
    ASSERT_TRUE(picture.isAnimated()) << name;
    EXPECT_EQ(picture.width(), expected.width) << name;
    EXPECT_EQ(picture.animation()->loopCount, expected.loopCount) << name;
    EXPECT_EQ(test::frameDelays(picture), expected.delaysMs) << name;
    EXPECT_EQ(test::rgbaFrames(picture), expected.frames) << name;
    // Opaque frames read as any opaque PNG does.
    EXPECT_EQ(picture.pixelFormat(), std::string(name) == "apng_rgb.png"
                                         ? PixelFormat::Format24Bit
                                         : PixelFormat::Format32BitAlpha)
        << name;
  }
}

// A default image that is not a frame is left out: the picture is the
// animation's first frame. Pillow counts the default image as frame 0.
TEST_F(ApngTest, DefaultImageOutsideTheAnimationIsNoFrame) {
  const test::PillowFrames expected =
      test::decodeFramesWithPillow(sample("apng_default_image.png"));
  ASSERT_TRUE(expected.read);
  ASSERT_EQ(expected.frames.size(), 5u);
  const Bitmap picture = readPngFile(sample("apng_default_image.png"));
  ASSERT_TRUE(picture.isAnimated());
  const std::vector<std::vector<std::uint8_t>> animationFrames(expected.frames.begin() + 1,
                                                               expected.frames.end());
  EXPECT_EQ(test::rgbaFrames(picture), animationFrames);
  EXPECT_EQ(test::rgbaPixels(picture), expected.frames[1]);
  EXPECT_EQ(test::frameDelays(picture), (std::vector<int>{40, 70, 100, 130}));
  // The first frame has data of its own: no first look from the default image.
  EXPECT_TRUE(readFirstPngFrame(sample("apng_default_image.png")).isEmpty());
}

// Written and read again, by us and by Pillow, every frame, delay and the
// loop count come back exactly.
TEST_F(ApngTest, WrittenAnimationsReadBackExactly) {
  std::vector<std::string> names(std::begin(kSamples), std::end(kSamples));
  names.push_back("apng_default_image.png");
  for (const std::string& name : names) {
    const Bitmap original = readPngFile(sample(name));
    const std::string path = folder_.file("written_" + name);
    writePngFile(original, path);
    const Bitmap again = readPngFile(path);
    ASSERT_TRUE(again.isAnimated()) << name;
    EXPECT_EQ(again.animation()->loopCount, original.animation()->loopCount) << name;
    EXPECT_EQ(test::frameDelays(again), test::frameDelays(original)) << name;
    EXPECT_EQ(test::rgbaFrames(again), test::rgbaFrames(original)) << name;
    EXPECT_EQ(again.pixelFormat(), original.pixelFormat()) << name;

    const test::PillowFrames pillow = test::decodeFramesWithPillow(path);
    ASSERT_TRUE(pillow.read) << name;
    EXPECT_EQ(pillow.loopCount, original.animation()->loopCount) << name;
    EXPECT_EQ(pillow.delaysMs, test::frameDelays(original)) << name;
    EXPECT_EQ(pillow.frames, test::rgbaFrames(original)) << name;
  }
}

// Each later frame is written as the rectangle that changed, a single pixel
// when nothing did; delays too long for thousandths of a second in 16 bits
// are kept in hundredths, then in whole seconds.
TEST_F(ApngTest, LaterFramesAreTheChangedRectangleWithTheirDelays) {
  const Bitmap base = test::randomPicture(16, 12, 7);
  Bitmap patched = base;
  patched.row(5)[3 * 4] ^= 0xFF;   // pixel (4, 5)
  patched.row(8)[3 * 10] ^= 0xFF;  // pixel (10, 8)
  const std::vector<AnimationFrame> frames = {
      {base, 0}, {patched, 65535}, {patched, 70001}, {base, 7'000'400}};
  const std::vector<int> delaysBack = {0, 65535, 70000, 7'000'000};
  const Bitmap picture = withAnimation(frames, 0);
  const std::vector<std::uint8_t> bytes = pngFileData(picture);

  const std::vector<Chunk> controls = chunksNamed(chunksOf(bytes), "fcTL");
  ASSERT_EQ(controls.size(), 4u);
  struct Rect {
    std::uint32_t width, height, left, top;
  };
  const Rect expected[] = {{16, 12, 0, 0}, {7, 4, 4, 5}, {1, 1, 0, 0}, {7, 4, 4, 5}};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const std::uint8_t* p = controls[i].data.data();
    EXPECT_EQ(readBigEndian32(p + 4), expected[i].width) << i;
    EXPECT_EQ(readBigEndian32(p + 8), expected[i].height) << i;
    EXPECT_EQ(readBigEndian32(p + 12), expected[i].left) << i;
    EXPECT_EQ(readBigEndian32(p + 16), expected[i].top) << i;
    EXPECT_EQ(p[24], 0) << "dispose NONE " << i;
    EXPECT_EQ(p[25], 0) << "blend SOURCE " << i;
  }
  const Bitmap again = readPngData(bytes);
  EXPECT_EQ(again.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(test::frameDelays(again), delaysBack);
  EXPECT_EQ(test::rgbaFrames(again), test::rgbaFrames(picture));
  EXPECT_EQ(again.animation()->loopCount, 0);
}

// Damaged animation chunks leave the default image, read as a still, as a
// reader that knows no animation shows the file.
TEST_F(ApngTest, DamagedAnimationChunksGiveTheDefaultImage) {
  const Bitmap animation = threeFrameAnimation(8, 6);
  const std::vector<Chunk> good = chunksOf(pngFileData(animation));
  struct Case {
    const char* name;
    void (*damage)(std::vector<Chunk>&);
  };
  const Case cases[] = {
      {"frame beyond the canvas",
       [](std::vector<Chunk>& c) { writeBigEndian32(nth(c, "fcTL", 1).data.data() + 12, 8); }},
      {"frame wider than the canvas",
       [](std::vector<Chunk>& c) {
         writeBigEndian32(nth(c, "fcTL", 2).data.data() + 4, 0xFFFFFFF0);
       }},
      {"sequence number repeated",
       [](std::vector<Chunk>& c) { writeBigEndian32(nth(c, "fdAT", 0).data.data(), 1); }},
      {"more frames declared than there are",
       [](std::vector<Chunk>& c) { writeBigEndian32(nth(c, "acTL", 0).data.data(), 4); }},
      {"unknown dispose operation", [](std::vector<Chunk>& c) { nth(c, "fcTL", 1).data[24] = 3; }},
      {"frame data that does not inflate",
       [](std::vector<Chunk>& c) {
         std::vector<std::uint8_t>& d = nth(c, "fdAT", 1).data;
         std::fill(d.begin() + 4, d.end(), std::uint8_t{0xA5});
       }},
      {"frame without data", [](std::vector<Chunk>& c) { nth(c, "fdAT", 1).type = "tEXt"; }},
  };
  const std::vector<std::uint8_t> firstFrame = test::rgbaPixels(animation);
  for (const Case& c : cases) {
    std::vector<Chunk> chunks = good;
    c.damage(chunks);
    const Bitmap read = readPngData(streamOf(chunks));
    EXPECT_FALSE(read.isAnimated()) << c.name;
    EXPECT_EQ(test::rgbaPixels(read), firstFrame) << c.name;
  }
  // An acTL after the image data makes no animation either.
  std::vector<Chunk> late = good;
  const auto actl =
      std::find_if(late.begin(), late.end(), [](const Chunk& c) { return c.type == "acTL"; });
  const Chunk moved = *actl;
  late.erase(actl);
  late.insert(late.end() - 1, moved);
  const Bitmap read = readPngData(streamOf(late));
  EXPECT_FALSE(read.isAnimated());
  EXPECT_EQ(test::rgbaPixels(read), firstFrame);
}

// A few bytes declaring many canvas-sized frames are refused before any frame
// is made: 70 frames of 2000 x 2000 are more than the 2^28 pixels one picture
// may have, though each frame's own data is a single pixel.
TEST_F(ApngTest, ManyFramesOverThePixelLimitAreRefusedFast) {
  const std::vector<Chunk> canvas = chunksOf(pngFileData(test::randomPicture(1, 1, 3)));
  Bitmap large;
  large.setPixelFormat(PixelFormat::Format24Bit);
  large.setSize(2000, 2000);
  std::vector<Chunk> chunks = chunksOf(pngFileData(large));
  const std::vector<std::uint8_t> pixelData = chunksNamed(canvas, "IDAT").front().data;
  const auto idat =
      std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
  const std::uint32_t frameCount = 70;
  std::vector<std::uint8_t> actl = be32(frameCount);
  actl.resize(8, 0);
  chunks.insert(idat, {{"acTL", actl}, {"fcTL", frameControl(0, 2000, 2000, 0, 0)}});
  std::vector<Chunk> frames;
  std::uint32_t sequence = 1;
  for (std::uint32_t i = 1; i < frameCount; ++i) {
    frames.push_back({"fcTL", frameControl(sequence++, 1, 1, i, i)});
    std::vector<std::uint8_t> data = be32(sequence++);
    data.insert(data.end(), pixelData.begin(), pixelData.end());
    frames.push_back({"fdAT", data});
  }
  chunks.insert(chunks.end() - 1, frames.begin(), frames.end());
  const std::vector<std::uint8_t> bytes = streamOf(chunks);
  EXPECT_LT(bytes.size(), 64'000u);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(readPngData(bytes), OutOfMemoryError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The sum over the frames is what the limit holds: exactly at it the
// animation reads, one pixel under it the file is refused.
TEST_F(ApngTest, FramesTogetherAreHeldToThePixelLimit) {
  const std::vector<std::uint8_t> bytes = pngFileData(threeFrameAnimation(10, 7));
  setMaxPixels(3 * 10 * 7);
  EXPECT_EQ(readPngData(bytes).animation()->frameCount(), 3);
  setMaxPixels(3 * 10 * 7 - 1);
  EXPECT_THROW(readPngData(bytes), OutOfMemoryError);
}

// A still is written with no animation chunk and reads as a still.
TEST_F(ApngTest, StillsStayStills) {
  const Bitmap still = test::randomPicture(9, 5, 11);
  const std::vector<std::uint8_t> bytes = pngFileData(still);
  for (const char* type : {"acTL", "fcTL", "fdAT"})
    EXPECT_TRUE(chunksNamed(chunksOf(bytes), type).empty()) << type;
  const Bitmap read = readPngData(bytes);
  EXPECT_FALSE(read.isAnimated());
  EXPECT_EQ(test::rgbPixels(read), test::rgbPixels(still));
}

}  // namespace
}  // namespace pixmend
