#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixmend::test {

// A picture as libjpeg-turbo's command-line tools give it: RGB bytes, rows
// top to bottom (grey files are widened to RGB).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Runs djpeg with the options on a JPEG file and parses its PNM output.
// Throws std::runtime_error when djpeg fails or is missing; output decoded
// with warnings counts.
RgbImage djpeg(const std::string& options, const std::string& path);

// Runs cjpeg with the options on a PPM file; gives the JPEG bytes.
std::vector<std::uint8_t> cjpeg(const std::string& options, const std::string& ppmPath);

// Writes RGB bytes as a binary PPM file.
void writePpm(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

// True when the stream has a start-of-frame marker of the given type
// (0xC0 baseline, 0xC2 progressive) before its first scan.
bool hasFrameMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker);

}  // namespace pixmend::test
