#pragma once
// Helpers shared by the bench programs: PPM files for the peers, timing, PSNR.

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/pixel_rows.h"
#include "formats/load_dispatch.h"

namespace pixmend::bench {

// The photo named by the first argument, or the team's 320x240 test photo.
inline std::string photoPath(int argc, char** argv) {
  return argc > 1 ? argv[1]
                  : std::string(PIXMEND_TESTDATA_DIR) + "/jpeg/image-rs/progressive_cat.jpg";
}

// Reads photoPath(); exits with a message when it cannot be read.
inline Bitmap loadPhoto(int argc, char** argv) {
  const std::string path = photoPath(argc, argv);
  Bitmap photo;
  readImage(path, photo);
  if (photo.isEmpty()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return photo;
}

inline std::vector<std::uint8_t> rgbOf(const Bitmap& bitmap) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.height()) *
              3);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRow(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), bgrx.data());
    for (int x = 0; x < bitmap.width(); ++x)
      rgb.insert(rgb.end(), {bgrx[4 * x + 2], bgrx[4 * x + 1], bgrx[4 * x]});
  }
  return rgb;
}

inline void writePpm(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

inline std::vector<std::uint8_t> readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) throw std::runtime_error("not an 8-bit PPM: " + path);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!in) throw std::runtime_error("short PPM: " + path);
  return rgb;
}

inline double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) throw std::runtime_error("PSNR of pictures of different sizes");
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squares += d * d;
  }
  const double mse = squares / static_cast<double>(a.size());
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// The best of `runs` timings of f, in milliseconds.
template <typename F>
double bestMilliseconds(int runs, F&& f) {
  double best = INFINITY;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Processor time of the whole process (every thread), in milliseconds: on a
// machine shared with other work it shows what a step costs when the wall
// clock cannot.
inline double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace pixmend::bench
