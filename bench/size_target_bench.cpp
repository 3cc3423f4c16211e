// Writing a photo to a file size: what the whole search costs against one
// encode at the quality it chooses, for JPEG and lossy WebP at several
// budgets. The photo is a generated 6000x4000 one (or the file named by the
// first argument), fitted into 2048x2048 as a shared photo is.
//
//   size_target_bench [PHOTO]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "bench/camera_folder.h"
#include "formats/image_formats.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/webp/webp_writer.h"
#include "imageops/size_target.h"
#include "resample/resample_bitmap.h"
#include "resample/view_fitting.h"

using namespace pixmend;

namespace {

constexpr int kLongEdge = 2048;
constexpr int kRuns = 5;

// The least processor time of `runs` calls of f, in milliseconds: the work
// runs on one thread, and on a shared machine its processor time says what
// it costs better than the wall clock.
template <typename F>
double bestCpuMilliseconds(int runs, F&& f) {
  double best = INFINITY;
  for (int i = 0; i < runs; ++i) {
    const double start = bench::processCpuMs();
    f();
    best = std::min(best, bench::processCpuMs() - start);
  }
  return best;
}

std::vector<std::uint8_t> encodeOnce(const Bitmap& picture, ImageType type, int quality) {
  return type == kImageJpeg ? compressJpeg(picture, quality, false)
                            : webpFileData(picture, quality, false);
}

}  // namespace

int main(int argc, char** argv) {
  const Bitmap original = argc > 1 ? bench::loadPhoto(argc, argv)
                                   : bench::photo(bench::kPhotoWidth, bench::kPhotoHeight, 1);
  const Bitmap fitted = fitToView(original, 0, kLongEdge, kLongEdge, false).image;
  std::printf("photo %dx%d fitted to %dx%d; processor time, best of %d\n", original.width(),
              original.height(), fitted.width(), fitted.height(), kRuns);
  std::printf("%-5s %8s %9s %9s %6s %6s %7s %4s %11s %7s\n", "type", "budget", "search ms",
              "encode ms", "ratio", "whole", "sample", "q", "size", "of max");
  const std::uint64_t budgets[] = {200'000, 500'000, 1'000'000, 2'000'000};
  for (const ImageType type : {kImageJpeg, kImageWebp}) {
    for (const std::uint64_t budget : budgets) {
      SizeTarget target;
      target.type = type;
      target.maxBytes = budget;
      SizedFile result;
      const double searchMs =
          bestCpuMilliseconds(kRuns, [&] { result = encodeToSize(fitted, target); });
      Bitmap written = fitted;
      if (result.shrunk) resampleBitmap(written, target.resampleMode, result.width, result.height);
      const double encodeMs =
          bestCpuMilliseconds(kRuns, [&] { (void)encodeOnce(written, type, result.quality); });
      std::printf("%-5s %8llu %9.1f %9.1f %6.2f %6d %7d %4d %11zu %6.1f%%%s\n",
                  type == kImageJpeg ? "jpeg" : "webp", static_cast<unsigned long long>(budget),
                  searchMs, encodeMs, searchMs / encodeMs, result.fullEncodes, result.sampleEncodes,
                  result.quality, result.bytes.size(),
                  100.0 * static_cast<double>(result.bytes.size()) / static_cast<double>(budget),
                  result.shrunk ? (" shrunk to " + std::to_string(result.width) + "x" +
                                   std::to_string(result.height))
                                      .c_str()
                                : "");
    }
  }
  return 0;
}
