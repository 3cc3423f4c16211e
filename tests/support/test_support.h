#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend::test {

// A file of the test images, by its path below tests/data (PIXMEND_TESTDATA_DIR).
std::string testDataPath(const std::string& relative);

// The files of one testdata folder whose name ends in `suffix`, sorted.
std::vector<std::string> testDataFiles(const std::string& folder, const std::string& suffix);

// A fresh folder removed with everything in it when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The picture a file of these bytes reads as; its extension (".webp")
// chooses the reader.
Bitmap readBytes(const std::vector<std::uint8_t>& bytes, const std::string& extension);

// Runs a shell command; gives its exit status and standard output.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult runCommand(const std::string& command);

// Quotes a text for the shell.
std::string shellQuote(const std::string& text);

// Every pixel as red, green, blue bytes, rows top to bottom.
std::vector<std::uint8_t> rgbPixels(const Bitmap& bitmap);

// A bitmap of the layout with every pixel given as a ColourValue (rows top to
// bottom); indexed layouts take the palette and the pixels as indices, the
// alpha layout takes the alpha from the top byte.
Bitmap makeBitmap(PixelFormat format, int width, int height,
                  const std::vector<std::uint32_t>& pixels, const Palette& palette = {});

// Every pixel as red, green, blue, alpha bytes (straight alpha; 255 for
// layouts without it), rows top to bottom.
std::vector<std::uint8_t> rgbaPixels(const Bitmap& bitmap);

// A Format32BitAlpha bitmap from red, green, blue, alpha bytes, rows top to
// bottom.
Bitmap makeRgbaBitmap(int width, int height, const std::vector<std::uint8_t>& rgba);

// A picture as Pillow, an independent reader, decodes it: red, green, blue
// bytes, rows top to bottom. `read` is false when Pillow refused the file.
struct PillowPicture {
  bool read = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};
// With upright, Pillow first turns the picture as its EXIF orientation says.
PillowPicture decodeWithPillow(const std::string& path, bool upright = false);
// The same with alpha: `rgb` holds red, green, blue, alpha bytes.
PillowPicture decodeRgbaWithPillow(const std::string& path);

// Writes the WebP, TIFF and EXIF-oriented JPEG samples of
// tools/format_samples.py into folder; false when Pillow could not.
bool writeFormatSamples(const std::filesystem::path& folder);

// The largest difference of two equally long byte lists.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// The largest difference of two equally long lists of red, green, blue,
// alpha bytes, counting alpha everywhere and colour only where the alpha of
// `expected` is above 0 (the colour of a transparent pixel means nothing).
int largestVisibleDifference(const std::vector<std::uint8_t>& expected,
                             const std::vector<std::uint8_t>& actual);

// Red, green, blue, alpha bytes laid over white: red, green, blue bytes.
std::vector<std::uint8_t> overWhitePixels(const std::vector<std::uint8_t>& rgba);

// Random bytes from a fixed seed, for property tests.
std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed);

// A 24-bit picture of randomBytes: every picture of another seed reads
// unequal to it.
Bitmap randomPicture(int width, int height, std::uint32_t seed);

// A photo-like 24-bit picture: colour gradients and slow waves under fine
// grain, so that every step of a lossy coder's quality changes its size.
Bitmap grainyPhoto(int width, int height);

}  // namespace pixmend::test
