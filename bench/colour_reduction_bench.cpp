// Method 2 (ConvertTrueColorTo8BitRGBLow) against ImageMagick's
// "-colors 256 +dither" and Pillow's quantize(256) on one photo: the PSNR of
// each result against the original and the time of each, in one run.
// Usage: colour_reduction_bench [PHOTO.jpg|.bmp] (default: the team's
// progressive_cat.jpg test photo). Install the peers with
// bench/install-peers first.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "formats/load_dispatch.h"
#include "imageops/colour_reduction.h"

using namespace pixmend;
using namespace pixmend::bench;

namespace {

// Wall time of a shell command, best of `runs`; -1 when it fails.
double commandMilliseconds(const std::string& command, int runs) {
  // Sticky across runs: after one failure the && short cut launches nothing more, so the remaining
  // runs time almost nothing. That is why a single failure turns the whole result into -1 instead
  // of returning the best time.
  bool failed = false;
  const double ms =
      bestMilliseconds(runs, [&] { failed = failed || std::system(command.c_str()) != 0; });
  return failed ? -1 : ms;
}

}  // namespace

int main(int argc, char** argv) {
  Bitmap photo = loadPhoto(argc, argv);
  // Converted before the reference is taken, so the reducers and the PSNR all start from the same
  // 24-bit pixels.
  photo.setPixelFormat(PixelFormat::Format24Bit);
  const std::vector<std::uint8_t> original = rgbOf(photo);
  // A writable array, because mkdtemp replaces the X's in place with the name it made.
  char folder[] = "/tmp/pixmend-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  const std::string input = dir + "/in.ppm";
  writePpm(input, photo.width(), photo.height(), original);

  constexpr int kRuns = 5;
  std::printf("photo %s, %dx%d, best of %d runs\n", photoPath(argc, argv).c_str(), photo.width(),
              photo.height(), kRuns);
  std::printf("%-34s %10s %10s\n", "reducer", "PSNR dB", "time ms");

  Bitmap reduced;
  // reduceColours works in place, so each run starts from a fresh copy, and the time includes that
  // copy. The last run's picture stays in reduced for the PSNR.
  const double ours = bestMilliseconds(kRuns, [&] {
    reduced = photo;
    reduceColours(reduced, kReduceAdaptive);
  });
  std::printf("%-34s %10.2f %10.2f\n", "pixmend method 2", psnr(original, rgbOf(reduced)), ours);

  const std::string magickOut = dir + "/magick.ppm";
  const double magick = commandMilliseconds(
      "convert " + input + " -colors 256 +dither " + magickOut + " 2>/dev/null", kRuns);
  // The same command without the reduction costs process start, reading and writing alone. With 50
  // ms for the full command and 30 ms for this one, about 20 ms would be the reduction.
  const double magickCopy =
      commandMilliseconds("convert " + input + " " + magickOut + ".copy.ppm 2>/dev/null", kRuns);
  if (magick >= 0)
    std::printf("%-34s %10.2f %10.2f  (process; %.2f ms without -colors)\n",
                "ImageMagick -colors 256 +dither", psnr(original, readPpm(magickOut)), magick,
                magickCopy);
  else
    std::printf("%-34s not available (run bench/install-peers)\n", "ImageMagick");

  // Pillow times quantize alone, inside the interpreter.
  const std::string pillowOut = dir + "/pillow.ppm";
  const std::string timing = dir + "/pillow.txt";
  // load() forces the decoding that open() puts off, keeping it out of the timed part. The best
  // time is in seconds and is written as milliseconds: 0.012 becomes 12.
  const std::string script =
      "import sys, time\nfrom PIL import Image\nim = Image.open(sys.argv[1]); im.load()\nbest = "
      "1e9\n"
      "for _ in range(" +
      std::to_string(kRuns) +
      "):\n"
      "    t = time.perf_counter(); q = im.quantize(256); best = min(best, time.perf_counter() - "
      "t)\n"
      "q.convert('RGB').save(sys.argv[2])\nopen(sys.argv[3], 'w').write('%f' % (best * 1000))\n";
  const std::string scriptPath = dir + "/pillow.py";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(scriptPath) << script;
  if (std::system(("/usr/bin/python3 " + scriptPath + " " + input + " " + pillowOut + " " + timing +
                   " 2>/dev/null")
                      .c_str()) == 0) {
    double ms = 0;
    std::ifstream(timing) >> ms;
    std::printf("%-34s %10.2f %10.2f\n", "Pillow quantize(256)", psnr(original, readPpm(pillowOut)),
                ms);
  } else {
    std::printf("%-34s not available (run bench/install-peers)\n", "Pillow");
  }
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
