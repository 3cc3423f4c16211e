// GIF encoding and decoding of a 1600x1200 picture: Pixmend's codec against
// giflib, side by side in one run. Both encoders get the same 8-bit indices
// and 256-colour table; both decoders read the same file from memory.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/bitmap.h"
#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_image.h"

namespace {

using pixmend::Bitmap;
using pixmend::PixelFormat;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// An odd count, so the sorted times have a true middle: index 15 / 2 = 7, with seven times on
// either side.
constexpr int kRuns = 15;

// The median and the best of kRuns calls of each piece of work, in
// milliseconds; the pieces take turns, so that a busy spell on a shared
// machine falls on both alike.
struct Times {
  double median;
  double best;
};
// Entry i of the result belongs to works[i]. The work returns nothing, so its output has to go
// into captured variables, which hold the last run's output once this returns.
std::vector<Times> timesInTurn(const std::vector<std::function<void()>>& works) {
  std::vector<std::vector<double>> times(works.size());
  for (int i = 0; i < kRuns; ++i)
    for (std::size_t w = 0; w < works.size(); ++w) {
      const auto start = std::chrono::steady_clock::now();
      works[w]();
      times[w].push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  std::vector<Times> result;
  for (auto& t : times) {
    // Sorting serves both figures: the middle element is the median and the front one the best.
    std::sort(t.begin(), t.end());
    result.push_back({t[t.size() / 2], t.front()});
  }
  return result;
}

// A photo-like picture (smooth shapes, fine noise) or a flat one (few
// colours in large areas), reduced to the 216-colour cube.
Bitmap makePicture(bool photo) {
  Bitmap rgb;
  rgb.setPixelFormat(PixelFormat::Format24Bit);
  rgb.setSize(kWidth, kHeight);
  // A fixed seed: std::mt19937 gives the same sequence everywhere, so each run measures the same
  // noise.
  std::mt19937 random(7);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = rgb.row(y);
    for (int x = 0; x < kWidth; ++x) {
      double r, g, b;
      if (photo) {
        // One value from 0 to 23 serves all three channels, so the noise changes brightness and
        // not hue. The sums stay between 28 and 251, within a byte even before the clamp.
        const double noise = static_cast<double>(random() % 24);
        r = 128 + 100 * std::sin(x / 97.0) * std::cos(y / 61.0) + noise;
        g = 128 + 100 * std::sin((x + y) / 143.0) + noise;
        b = 128 + 100 * std::cos(std::hypot(x - 800.0, y - 600.0) / 80.0) + noise;
      } else {
        // Cells of 200x150 pixels repeat six colours along diagonals. At x = 500, y = 400 the cell
        // is (2 + 2) % 6 = 4, which gives red 204, green 51 and, from the 400-pixel stripes, blue
        // 60.
        const int cell = (x / 200 + y / 150) % 6;
        r = cell * 51;
        g = (5 - cell) * 51;
        b = (x / 400) * 60;
      }
      // Blue comes first in a 24-bit row, then green and red.
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
    }
  }
  return pixmend::reduceToCube(rgb);
}

// Write callback for giflib; UserData is the pointer given to EGifOpen. The full length must be
// returned, as giflib takes any other count for a failed write.
int appendOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Needs an 8-bit picture of kWidth by kHeight with 256 palette entries: the colour map is built
// from 256 colours and each row is read for kWidth bytes.
Bytes giflibEncode(const Bitmap& picture) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendOutput, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  std::vector<GifColorType> colours;
  for (const auto& e : picture.palette()) colours.push_back({e.red, e.green, e.blue});
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // The screen gets no global colour table; the table goes with the image descriptor below.
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map);
  for (int y = 0; y < kHeight; ++y)
    EGifPutLine(gif, const_cast<GifPixelType*>(picture.row(y)), kWidth);
  // Closing writes the GIF trailer and frees gif, so out is a complete file only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// Does not own the bytes, which must outlive the decode. position never passes data.size(), so the
// subtraction in readInput cannot wrap.
struct MemoryInput {
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

int readInput(GifFileType* gif, GifByteType* buffer, int length) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  // Near the end fewer bytes are handed over than asked for: with 10 left and 256 wanted, 10. At
  // the end the count is 0.
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(length), in->data.size() - in->position);
  std::memcpy(buffer, in->data.data() + in->position, n);
  in->position += n;
  return static_cast<int>(n);
}

std::size_t giflibDecode(const Bytes& file) {
  MemoryInput in{file};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, readInput, &error);
  // DGifSlurp decodes the whole file into SavedImages, so the pixel work is done here.
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK)
    throw std::runtime_error("giflib could not read the file");
  // Taken before the close, which frees SavedImages.
  const std::size_t pixels = static_cast<std::size_t>(gif->SavedImages[0].ImageDesc.Width) *
                             gif->SavedImages[0].ImageDesc.Height;
  DGifCloseFile(gif, &error);
  return pixels;
}

// The encoders must run first, since both decoders read the bytes that Pixmend's last encode left
// in ours.
void benchmark(const char* name, const Bitmap& picture) {
  Bytes ours, theirs;
  const std::vector<Times> encodes = timesInTurn({[&] {
                                                    pixmend::TGIFImage image;
                                                    image.importBitmap(picture);
                                                    ours = image.saveToBytes();
                                                  },
                                                  [&] { theirs = giflibEncode(picture); }});
  Bitmap decoded;
  std::size_t giflibPixels = 0;
  const std::vector<Times> decodes = timesInTurn({[&] {
                                                    pixmend::TGIFImage image;
                                                    image.loadFromBytes(ours);
                                                    decoded = image.toBitmap();
                                                  },
                                                  [&] { giflibPixels = giflibDecode(ours); }});
  // 1600 * 1200 = 1,920,000 pixels are expected from giflib. Only sizes are compared here, not
  // pixel values.
  if (decoded.width() != kWidth || giflibPixels != static_cast<std::size_t>(kWidth) * kHeight)
    throw std::runtime_error("decoded sizes differ");

  std::printf("%s picture, %dx%d, 8-bit (median / best of %d runs, taken in turn)\n", name, kWidth,
              kHeight, kRuns);
  // The ratios divide Pixmend's median by giflib's and best by best: 6 ms against 8 ms prints
  // 0.75.
  std::printf(
      "  encode  Pixmend %6.2f / %6.2f ms (%zu bytes)  giflib %6.2f / %6.2f ms (%zu bytes)  "
      "ratio %.2f / %.2f\n",
      encodes[0].median, encodes[0].best, ours.size(), encodes[1].median, encodes[1].best,
      theirs.size(), encodes[0].median / encodes[1].median, encodes[0].best / encodes[1].best);
  std::printf(
      "  decode  Pixmend %6.2f / %6.2f ms                 giflib %6.2f / %6.2f ms                 "
      "ratio %.2f / %.2f\n",
      decodes[0].median, decodes[0].best, decodes[1].median, decodes[1].best,
      decodes[0].median / decodes[1].median, decodes[0].best / decodes[1].best);
  // Reported for information only; a difference does not fail the run.
  std::printf("  same encoded bytes as giflib: %s\n", ours == theirs ? "yes" : "no");
}

}  // namespace

int main() {
  try {
    benchmark("photo-like", makePicture(true));
    benchmark("flat", makePicture(false));
    std::printf("ratio = Pixmend time / giflib time (below 1: Pixmend is faster)\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gif_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
