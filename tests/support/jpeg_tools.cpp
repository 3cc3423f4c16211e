/*
 * Gives tests a reference JPEG codec by running the djpeg and cjpeg commands. Pictures pass
 * between the tests and the tools as PNM: djpeg's output is parsed into RGB bytes, and cjpeg reads
 * a PPM file such as writePpm makes. The frame marker check needs no tool and walks the stream's
 * segment headers itself.
 */
#include "support/jpeg_tools.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace pixmend::test {

namespace {

// Parses a binary PGM or PPM with maxval 255.
RgbImage parsePnm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int maxval = 0;
  RgbImage image;
  in >> magic >> image.width >> image.height >> maxval;
  // Exactly one whitespace byte ends the header. Skipping more could swallow pixels whose value
  // happens to be a space or newline.
  in.get();
  if ((magic != "P5" && magic != "P6") || maxval != 255 || !in)
    throw std::runtime_error("not a PNM");
  const std::size_t pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  const std::size_t channels = magic == "P6" ? 3 : 1;
  // A grey picture of 4 x 2 has 8 bytes here and 24 in the result, where each value is repeated
  // for red, green and blue.
  std::string body(pixels * channels, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  if (static_cast<std::size_t>(in.gcount()) != body.size()) throw std::runtime_error("short PNM");
  image.rgb.reserve(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c)
      image.rgb.push_back(static_cast<std::uint8_t>(body[i * channels + (channels == 3 ? c : 0)]));
  return image;
}

}  // namespace

// The options go to the shell unquoted so that one string can hold several switches; the path is
// quoted.
RgbImage djpeg(const std::string& options, const std::string& path) {
  const CommandResult result =
      runCommand("djpeg " + options + " -pnm " + shellQuote(path) + " 2>/dev/null");
  // Status 2: decoded with warnings (a stream cut short, for example).
  if (result.status != 0 && result.status != 2) throw std::runtime_error("djpeg failed on " + path);
  return parsePnm(result.output);
}

std::vector<std::uint8_t> cjpeg(const std::string& options, const std::string& ppmPath) {
  const CommandResult result =
      runCommand("cjpeg " + options + " " + shellQuote(ppmPath) + " 2>/dev/null");
  // Unlike djpeg above, a status of 2 is a failure here.
  if (result.status != 0) throw std::runtime_error("cjpeg failed on " + ppmPath);
  return {result.output.begin(), result.output.end()};
}

void writePpm(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

bool hasFrameMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
  // Starts after the two bytes of the start-of-image marker, which has no length.
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const std::uint8_t type = jpeg[i + 1];
    if (type == marker) return true;
    // Compressed data follows the start of a scan, so there are no more segment lengths to step
    // by.
    if (type == 0xDA) return false;
    // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
    // length 16 puts the next marker at 20.
    i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  }
  return false;
}

}  // namespace pixmend::test
