/*
 * Holds what the tests share: access to test data, temporary folders, shell commands, reference
 * decoding with Pillow, byte comparisons and generated bitmaps. Pictures from a Bitmap or from the
 * script are brought to plain red, green, blue (and alpha) bytes, so the comparison functions can
 * take either. The generated pictures depend on their arguments alone and repeat from run to run,
 * which keeps a failure reproducible.
 */
#include "support/test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/file_io.h"
#include "core/pixel_rows.h"
#include "formats/load_dispatch.h"

namespace pixmend::test {

std::string testDataPath(const std::string& relative) {
  return std::string(PIXMEND_TESTDATA_DIR) + "/" + relative;
}

// Looks in the folder itself, not below it, and gives full paths. A missing folder throws from the
// iterator.
std::vector<std::string> testDataFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(testDataPath(folder))) {
    const std::string name = entry.path().string();
    // The length is checked first because the subtraction in the compare would wrap for a name
    // shorter than the suffix.
    if (entry.is_regular_file() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      files.push_back(name);
  }
  // Directory order is unspecified; sorting keeps the tests' order stable.
  std::sort(files.begin(), files.end());
  return files;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pixmend-test-XXXXXX").string();
  // mkdtemp creates the folder and replaces the X's in the string itself, so pattern holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code remove_all reports a failed deletion without throwing, which a destructor
  // must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Captures standard output; error output is included when the command itself redirects it with
// 2>&1. The bytes are appended by count, so binary output with NULs survives.
CommandResult runCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  // pclose waits for the command and returns a wait status, from which the exit code has to be
  // extracted. A command ended by a signal gives -1.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Inside single quotes the shell takes characters literally, except the quote itself. That one
// closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

namespace {

// The flags follow the quoted path directly, so they must start with a space. The script's first
// line holds width and height, and the rest is raw pixels.
PillowPicture runPillow(const std::string& path, const std::string& flags, std::size_t channels) {
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/pil_rgb.py";
  const CommandResult oracle = runCommand("/usr/bin/python3 " + shellQuote(script) + " " +
                                          shellQuote(path) + flags + " 2>/dev/null");
  PillowPicture picture;
  const std::size_t newline = oracle.output.find('\n');
  if (oracle.status != 0 || newline == std::string::npos) return picture;
  std::istringstream(oracle.output.substr(0, newline)) >> picture.width >> picture.height;
  picture.rgb.assign(oracle.output.begin() + static_cast<std::ptrdiff_t>(newline) + 1,
                     oracle.output.end());
  // A picture of 4 x 2 needs 24 bytes with three channels and 32 with four; with four, the rgb
  // field holds alpha as well.
  picture.read = picture.rgb.size() == static_cast<std::size_t>(picture.width) *
                                           static_cast<std::size_t>(picture.height) * channels;
  return picture;
}

}  // namespace

PillowPicture decodeWithPillow(const std::string& path, bool upright) {
  return runPillow(path, upright ? " --upright" : "", 3);
}

PillowPicture decodeRgbaWithPillow(const std::string& path) {
  return runPillow(path, " --rgba", 4);
}

bool writeFormatSamples(const std::filesystem::path& folder) {
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/format_samples.py";
  return runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(folder.string()))
             .status == 0;
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // Bytes differ by at most 255, so 256 for unequal sizes exceeds whatever tolerance a test may
  // allow.
  int largest = a.size() == b.size() ? 0 : 256;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

int largestVisibleDifference(const std::vector<std::uint8_t>& expected,
                             const std::vector<std::uint8_t>& actual) {
  if (expected.size() != actual.size() || expected.size() % 4 != 0) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < expected.size(); i += 4) {
    // Where the expected pixel is fully transparent its colour can't be seen, so the alpha alone
    // is compared: 10, 20, 30, 0 against 0, 0, 0, 0 differs by 0.
    const std::size_t first = expected[i + 3] > 0 ? i : i + 3;
    for (std::size_t j = first; j < i + 4; ++j)
      largest = std::max(largest, std::abs(expected[j] - actual[j]));
  }
  return largest;
}

std::vector<std::uint8_t> overWhitePixels(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  // An incomplete pixel at the end is dropped.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) rgb.push_back(overWhite(rgba[i + c], rgba[i + 3]));
  return rgb;
}

std::vector<std::uint8_t> rgbPixels(const Bitmap& bitmap) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.height()) *
              3);
  // One decoded row, reused for each line: four bytes a pixel with blue first, so the loop below
  // swaps red and blue. The fourth byte is ignored.
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRow(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), bgrx.data());
    for (int x = 0; x < bitmap.width(); ++x) {
      rgb.push_back(bgrx[4 * x + 2]);
      rgb.push_back(bgrx[4 * x + 1]);
      rgb.push_back(bgrx[4 * x]);
    }
  }
  return rgb;
}

std::vector<std::uint8_t> rgbaPixels(const Bitmap& bitmap) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(bitmap.width()) *
               static_cast<std::size_t>(bitmap.height()) * 4);
  // As in rgbPixels, but the fourth byte is alpha and is kept.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    decodeRowWithAlpha(bitmap.row(y), bitmap.width(), RowLayout::of(bitmap), bgra.data());
    for (int x = 0; x < bitmap.width(); ++x) {
      rgba.push_back(bgra[4 * x + 2]);
      rgba.push_back(bgra[4 * x + 1]);
      rgba.push_back(bgra[4 * x]);
      rgba.push_back(bgra[4 * x + 3]);
    }
  }
  return rgba;
}

Bitmap makeRgbaBitmap(int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("byte count does not match the size");
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format32BitAlpha);
  bitmap.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      // The bytes arrive with red first and are stored with blue first.
      row[4 * x] = in[4 * x + 2];
      row[4 * x + 1] = in[4 * x + 1];
      row[4 * x + 2] = in[4 * x];
      row[4 * x + 3] = in[4 * x + 3];
    }
  }
  return bitmap;
}

// For an indexed format the values are palette indexes. Otherwise they are colours whose top eight
// bits are passed on as the fourth byte.
Bitmap makeBitmap(PixelFormat format, int width, int height,
                  const std::vector<std::uint32_t>& pixels, const Palette& palette) {
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw std::invalid_argument("pixel count does not match the size");
  Bitmap bitmap;
  bitmap.setPixelFormat(format);
  if (isIndexed(format)) bitmap.setPalette(palette);
  bitmap.setSize(width, height);
  const int bits = bitmap.bitsPerPixel();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x)];
      if (isIndexed(format)) {
        const int bit = x * bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 1 has bit 4 and shift 0,
        // the low half of byte 0; with 1 bit, x = 10 lands in byte 1 with shift 5.
        const int shift = 8 - bits - bit % 8;
        const unsigned mask = (1u << bits) - 1;
        // Clears this pixel's bits before setting them, so its neighbours in the byte are kept. An
        // index too large for the format loses its upper bits.
        row[bit / 8] =
            static_cast<std::uint8_t>((row[bit / 8] & ~(mask << shift)) | (v & mask) << shift);
      } else {
        const std::uint8_t bgrx[4] = {blueOf(v), greenOf(v), redOf(v),
                                      static_cast<std::uint8_t>(v >> 24)};
        // Encodes one pixel at its own byte position: at 24 bits, x = 5 starts at byte 15.
        encodeRow(bgrx, 1, RowLayout::of(bitmap), nullptr, row + x * bits / 8);
      }
    }
  }
  return bitmap;
}

std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::vector<std::uint8_t> bytes(count);
  // The standard fixes mt19937's sequence, so a seed gives the same bytes with each library; the
  // distribution classes would not promise that.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(engine() >> 24);
  return bytes;
}

Bitmap readBytes(const std::vector<std::uint8_t>& bytes, const std::string& extension) {
  const TemporaryFolder folder;
  // The extension brings its own dot: ".png" gives read.png. The folder and the file are deleted
  // when the function returns.
  const std::string path = folder.file("read" + extension);
  writeFileBytes(path, bytes);
  Bitmap picture;
  readImage(path, picture);
  return picture;
}

Bitmap randomPicture(int width, int height, std::uint32_t seed) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const std::vector<std::uint8_t> bytes = randomBytes(rowBytes * height, seed);
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format24Bit);
  picture.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    // The random bytes are packed without gaps, while the bitmap is asked for each row's address,
    // so its row spacing doesn't matter.
    std::copy_n(bytes.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, picture.row(y));
  }
  return picture;
}

Bitmap grainyPhoto(int width, int height) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  // A fixed start makes the grain repeatable. It must not be zero, because the shifts and XORs
  // below would then give zero for ever.
  std::uint32_t state = 2463534242u;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // The low four bits give -8 to 7. The three channels get the same grain, so it changes
      // brightness more than hue.
      const int grain = static_cast<int>(state & 15) - 8;
      const int wave = static_cast<int>(50 * std::sin(x * 0.02) * std::cos(y * 0.015));
      // Blue grows from left to right and red from top to bottom. The clamp matters at the edges:
      // 0 with a grain of -8 would otherwise wrap to 248.
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + grain, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(128 + wave + grain, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + grain, 0, 255));
    }
  }
  return bitmap;
}

}  // namespace pixmend::test
