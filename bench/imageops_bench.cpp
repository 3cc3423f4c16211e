// Times the one-pass image operations on a 6000x4000 picture: reduction
// methods 1 and 2, the monochrome conversion and the quarter turns, each
// with its DibImage or Bitmap copies included, as a command runs it.
// Usage: imageops_bench [PHOTO] (default: the team's progressive_cat.jpg,
// stretched to 6000x4000).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/canvas.h"
#include "formats/load_dispatch.h"
#include "imageops/colour_reduction.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"

using namespace pixmend;
using namespace pixmend::bench;

int main(int argc, char** argv) {
  Bitmap photo = loadPhoto(argc, argv);
  Bitmap large;
  large.setPixelFormat(PixelFormat::Format24Bit);
  large.setSize(6000, 4000);
  Canvas canvas = large.canvas();
  canvas.stretchDraw({0, 0, 6000, 4000}, photo);

  constexpr int kRuns = 3;
  std::printf("6000x4000 24-bit picture, best of %d runs\n", kRuns);
  std::printf("%-34s %10s %12s\n", "operation", "time ms", "ns/pixel");
  auto report = [&](const char* name, double ms) {
    std::printf("%-34s %10.1f %12.2f\n", name, ms, ms * 1e6 / (6000.0 * 4000.0));
  };
  Bitmap work;
  // A plain copy of the pixel block, the floor for any one-pass operation.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(large.stride()) * 4000);
  report("reference: copy of the pixels", bestMilliseconds(kRuns, [&] {
           const Bitmap& source = large;
           std::memcpy(block.data(), source.row(3999), block.size());
         }));
  report("method 1 ConvertToHalfTone", bestMilliseconds(kRuns, [&] {
           work = large;
           reduceColours(work, kReduceFixedPalette);
         }));
  report("method 2 ConvertTrueColorTo8BitRGBLow", bestMilliseconds(kRuns, [&] {
           work = large;
           reduceColours(work, kReduceAdaptive);
         }));
  report("monochrome ConvertToHalfToneBW", bestMilliseconds(kRuns, [&] {
           work = large;
           convertToMonochrome(work);
         }));
  report("turn right (+90)", bestMilliseconds(kRuns, [&] { work = turnImage(large, 90, kWhite); }));
  report("turn left (-90)", bestMilliseconds(kRuns, [&] { work = turnImage(large, -90, kWhite); }));
  report("rotatedBitmap +90 alone",
         bestMilliseconds(kRuns, [&] { work = rotatedBitmap(large, 90, kWhite); }));
  return 0;
}
