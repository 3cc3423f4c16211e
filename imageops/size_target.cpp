#include "imageops/size_target.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "formats/image_writer.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/webp/webp_writer.h"
#include "imageops/animation_ops.h"

namespace pixmend {

namespace {

// The sample is made of tiles of the picture, kTileWidth x kTileRows,
// aligned to the grid of JPEG MCUs with 2 x 2 chroma and of WebP
// macroblocks, so a tile's blocks are coded from the same pixels in the
// sample as in the picture. (A JPEG sample differs only in the DC values
// coded at the tiles' left edges; WebP also predicts across the seams and analyses
// the whole picture, so its sample predicts less closely.) One tile in
// kSampleEvery is taken, staggered from one row of tiles to the next so
// that every part of the picture counts, and the tiles are laid side by
// side, kMosaicTiles to a row.
constexpr int kTileRows = 32;
constexpr int kTileWidth = 128;
constexpr int kSampleEvery = 12;
constexpr int kStagger = 5;  // shares no factor with kSampleEvery
constexpr int kMosaicTiles = 512 / kTileWidth;
// A WebP sample takes more bytes for its pixels than the picture does (its
// seams break the prediction from the blocks above and to the left): about
// this share of them, before a whole encode has measured it.
constexpr double kWebpSampleShare = 0.85;
// Pictures smaller than this, or too narrow or too low for enough tiles,
// are searched with whole encodes; they cost little anyway.
constexpr std::int64_t kSampledFromPixels = std::int64_t{1} << 19;
constexpr int kSampledFromTiles = 8 * kMosaicTiles;
// Where nothing is known yet: the writers' default quality.
constexpr int kFirstGuess = 75;
// A shrink aims this far below the size the budget suggests, so that one
// shrink usually suffices.
constexpr double kShrinkMargin = 0.95;

std::vector<std::uint8_t> encode(const Bitmap& picture, const SizeTarget& target, int quality) {
  if (target.type == kImageJpeg)
    return compressJpeg(picture, quality, target.options.progressiveEncoding);
  return webpFileData(picture, quality, false);
}

// The files of one picture by quality, each encoded once.
class EncodedFiles {
 public:
  EncodedFiles(Bitmap picture, const SizeTarget& target, int& encodes)
      : picture_(std::move(picture)), target_(target), encodes_(encodes) {}

  const Bitmap& picture() const { return picture_; }

  double size(int quality) { return static_cast<double>(file(quality).size()); }

  const std::vector<std::uint8_t>& file(int quality) {
    auto found = files_.find(quality);
    if (found == files_.end()) {
      found = files_.emplace(quality, encode(picture_, target_, quality)).first;
      ++encodes_;
    }
    return found->second;
  }

  // The file of a quality encoded before, moved out: the last use of it.
  std::vector<std::uint8_t> take(int quality) { return std::move(files_.at(quality)); }

  // The qualities encoded so far, in order.
  std::vector<int> qualities() const {
    std::vector<int> known;
    for (const auto& entry : files_) known.push_back(entry.first);
    return known;
  }

 private:
  Bitmap picture_;
  const SizeTarget& target_;
  int& encodes_;
  std::map<int, std::vector<std::uint8_t>> files_;
};

// Where a quality lies on the axis along which the logarithm of a file's
// size rises about linearly. For JPEG that is the logarithm of the scale
// libjpeg gives its quantization tables (200 - 2q percent from quality 50,
// 5000 / q percent below; at 100 every entry is 1, taken as 1 percent); for
// WebP, the quality itself.
double axisOf(ImageType type, int quality) {
  if (type != kImageJpeg) return quality;
  const double scale = quality < 50 ? 5000.0 / quality : std::max(1.0, 200.0 - 2.0 * quality);
  return std::log(100.0 / scale);
}

// How fast ln(size) rises along that axis in a typical photo, until two
// encodes have measured it.
double defaultSlope(ImageType type) { return type == kImageJpeg ? 0.8 : 0.1; }

// The next quality to try inside (fits, fails), both exclusive: the highest
// whose place on the axis lies where ln(size) reaches ln(limit) on the line
// through the two known qualities nearest that point in size, or from a
// single known one with the default slope.
int nextGuess(EncodedFiles& files, ImageType type, double limit, int fits, int fails) {
  const std::vector<int> known = files.qualities();
  if (known.empty()) return std::clamp(kFirstGuess, fits + 1, fails - 1);
  std::vector<std::pair<double, int>> byDistance;
  for (int q : known) byDistance.emplace_back(std::abs(std::log(files.size(q) / limit)), q);
  std::sort(byDistance.begin(), byDistance.end());
  const int a = byDistance[0].second;
  const double lnA = std::log(files.size(a));
  double slope = defaultSlope(type);
  if (byDistance.size() > 1) {
    const int b = byDistance[1].second;
    const double measured = (std::log(files.size(b)) - lnA) / (axisOf(type, b) - axisOf(type, a));
    if (measured > 1e-3) slope = measured;
  }
  const double target = axisOf(type, a) + (std::log(limit) - lnA) / slope;
  int guess = fits + 1;
  for (int q = fits + 2; q < fails && axisOf(type, q) <= target; ++q) guess = q;
  return guess;
}

// The highest quality in [low, high] whose file in files is at most limit
// bytes, taking sizes to rise with quality; low - 1 when none is. What was
// encoded before counts: the qualities known to fit or not bound the search.
int highestFitting(EncodedFiles& files, ImageType type, double limit, int low, int high) {
  int fits = low - 1;
  for (int q : files.qualities()) {
    if (q >= low && q <= high && files.size(q) <= limit) fits = std::max(fits, q);
  }
  int fails = high + 1;
  for (int q : files.qualities()) {
    if (q > fits && q <= high && files.size(q) > limit) fails = std::min(fails, q);
  }
  for (int step = 0; fails - fits > 1; ++step) {
    // From the fifth step on every other one halves the range, in case the
    // sizes curve away from the lines the guesses follow.
    const int q = step >= 4 && step % 2 == 0 ? (fits + fails) / 2
                                             : nextGuess(files, type, limit, fits, fails);
    if (files.size(q) <= limit) {
      fits = q;
    } else {
      fails = q;
    }
  }
  return fits;
}

// The bytes of a file that do not come from the pixels: the profile, EXIF
// and XMP.
double metadataBytes(const Bitmap& picture) {
  const SharedMetadata& metadata = picture.metadata();
  if (metadata == nullptr) return 0;
  return static_cast<double>(metadata->iccProfile.size() + metadata->exif.size() +
                             metadata->xmp.size());
}

// The tiles sampleOf takes from a picture of width x height, as the
// position of each one's top-left corner, in reading order; whole rows of
// the mosaic only.
std::vector<std::pair<int, int>> sampledTiles(int width, int height) {
  std::vector<std::pair<int, int>> tiles;
  const int across = width / kTileWidth;
  const int down = height / kTileRows;
  for (int row = 0; row < down; ++row) {
    for (int column = (kSampleEvery - row * kStagger % kSampleEvery) % kSampleEvery;
         column < across; column += kSampleEvery) {
      tiles.emplace_back(column * kTileWidth, row * kTileRows);
    }
  }
  tiles.resize(tiles.size() / kMosaicTiles * kMosaicTiles);
  return tiles;
}

// sampledTiles of picture laid into a mosaic, without metadata.
Bitmap sampleOf(const Bitmap& picture, const std::vector<std::pair<int, int>>& tiles) {
  Bitmap pixels = picture;
  pixels.setMetadata(nullptr);
  const PixelFormat layout =
      carriesAlpha(pixels) ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit;
  if (pixels.pixelFormat() != layout) pixels.setPixelFormat(layout);
  const int bytesPerPixel = bitsPerPixelOf(layout) / 8;
  const std::size_t tileBytes = static_cast<std::size_t>(kTileWidth) * bytesPerPixel;
  Bitmap sample;
  sample.setPixelFormat(layout);
  sample.setSizeForOverwrite(kMosaicTiles * kTileWidth,
                             static_cast<int>(tiles.size()) / kMosaicTiles * kTileRows);
  // Read through a const view, so pixels keeps sharing picture's block.
  const Bitmap& source = pixels;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto [left, top] = tiles[i];
    const int x = static_cast<int>(i) % kMosaicTiles * kTileWidth;
    const int y = static_cast<int>(i) / kMosaicTiles * kTileRows;
    for (int row = 0; row < kTileRows; ++row) {
      std::memcpy(sample.row(y + row) + static_cast<std::size_t>(x) * bytesPerPixel,
                  source.row(top + row) + static_cast<std::size_t>(left) * bytesPerPixel,
                  tileBytes);
    }
  }
  return sample;
}

// The encoder's own bytes in every file of the type (headers, tables): the
// size of a flat picture of one block, which has almost no pixel data.
double headerBytes(const SizeTarget& target, int& encodes) {
  constexpr int kBlock = 16;
  Bitmap flat;
  flat.setPixelFormat(PixelFormat::Format24Bit);
  flat.setSize(kBlock, kBlock);
  ++encodes;
  return static_cast<double>(encode(flat, target, kFirstGuess).size());
}

// The search at one size of the picture.
class QualitySearch {
 public:
  QualitySearch(const Bitmap& prepared, const SizeTarget& target, SizedFile& counts)
      : type_(target.type),
        whole_(prepared, target, counts.fullEncodes),
        metadata_(metadataBytes(prepared)) {
    if (std::int64_t{prepared.width()} * prepared.height() < kSampledFromPixels) return;
    const std::vector<std::pair<int, int>> tiles =
        sampledTiles(prepared.width(), prepared.height());
    if (static_cast<int>(tiles.size()) < kSampledFromTiles) return;
    sample_.emplace(sampleOf(prepared, tiles), target, counts.sampleEncodes);
    header_ = headerBytes(target, counts.sampleEncodes);
    ratio_ = static_cast<double>(prepared.width()) * prepared.height() /
             (static_cast<double>(tiles.size()) * kTileWidth * kTileRows);
    if (target.type == kImageWebp) ratio_ *= kWebpSampleShare;
  }

  // The highest quality from minQuality up whose whole file fits, and whose
  // next quality's does not; minQuality - 1 when even minQuality's does not.
  int run(std::uint64_t maxBytes, int minQuality) {
    const double limit = static_cast<double>(maxBytes);
    if (!sample_) return highestFitting(whole_, type_, limit, minQuality, 100);
    int fits = minQuality - 1;
    int fails = 101;
    while (fails - fits > 1) {
      // The sample's bytes become the whole file's as the last whole encode
      // measured them.
      const double sampleLimit = header_ + (limit - metadata_ - header_) / ratio_;
      const int predicted = sampleLimit <= header_
                                ? fits
                                : highestFitting(*sample_, type_, sampleLimit, fits + 1, fails - 1);
      const int q = std::clamp(predicted, fits + 1, fails - 1);
      const double size = whole_.size(q);
      if (size <= limit) {
        fits = q;
      } else {
        fails = q;
      }
      const double samplePixels = sample_->size(q) - header_;
      if (samplePixels > 0 && size > metadata_ + header_)
        ratio_ = (size - metadata_ - header_) / samplePixels;
    }
    return fits;
  }

  std::vector<std::uint8_t> take(int quality) { return whole_.take(quality); }
  double size(int quality) { return whole_.size(quality); }
  double metadata() const { return metadata_; }

 private:
  ImageType type_;
  EncodedFiles whole_;
  std::optional<EncodedFiles> sample_;
  double metadata_ = 0;
  double header_ = 0;
  double ratio_ = 1;
};

}  // namespace

bool canTargetSize(ImageType type, const WriteOptions& options) {
  return type == kImageJpeg || (type == kImageWebp && !options.lossless);
}

SizedFile encodeToSize(const Bitmap& picture, const SizeTarget& target) {
  if (!canTargetSize(target.type, target.options))
    throw Error("a file size can be aimed at only for JPEG and lossy WebP");
  if (target.minQuality < 1 || target.minQuality > 100)
    throw Error("the lowest quality must be from 1 to 100");
  if (picture.isEmpty()) throw Error("an empty picture has no file size to aim at");
  const ImageFormat& format = *imageFormatOf(target.type);

  SizedFile result;
  Bitmap current = picture;
  double scale = 1;
  for (;;) {
    QualitySearch search(pictureToWrite(current, format, target.options), target, result);
    const int quality = search.run(target.maxBytes, target.minQuality);
    if (quality >= target.minQuality) {
      result.bytes = search.take(quality);
      result.quality = quality;
      result.width = current.width();
      result.height = current.height();
      return result;
    }
    // The bytes the pixels may take against those they take at the lowest
    // quality; the metadata stays whatever the size.
    const double room = static_cast<double>(target.maxBytes) - search.metadata();
    const double taken = search.size(target.minQuality) - search.metadata();
    if (room <= 0)
      throw Error("the picture's metadata alone takes more than " +
                  std::to_string(target.maxBytes) + " bytes");
    scale *= std::sqrt(room / std::max(taken, room)) * kShrinkMargin;
    int width = std::max(1, static_cast<int>(std::lround(picture.width() * scale)));
    int height = std::max(1, static_cast<int>(std::lround(picture.height() * scale)));
    if (width >= current.width() && height >= current.height()) {
      // Rounding kept the size: a pixel less, down to a single one.
      if (current.width() == 1 && current.height() == 1)
        throw Error("the picture cannot be written in " + std::to_string(target.maxBytes) +
                    " bytes at any size");
      width = std::max(1, current.width() - 1);
      height = std::max(1, current.height() - 1);
    }
    current = resampledFrames(picture, target.resampleMode, width, height);
    result.shrunk = true;
  }
}

std::uint64_t byteCountOf(std::string_view text) {
  std::uint64_t unit = 1;
  std::string_view digits = text;
  if (!digits.empty()) {
    const char last = digits.back();
    if (last == 'K' || last == 'k') unit = 1000;
    if (last == 'M' || last == 'm') unit = 1'000'000;
    if (unit != 1) digits.remove_suffix(1);
  }
  // 12 digits keep even a count of megabytes far from overflow.
  const bool whole = !digits.empty() && digits.size() <= 12 &&
                     std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  std::uint64_t value = 0;
  if (whole) {
    for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0)
    throw Error(
        "a size in bytes is a whole number from 1, with K for thousands or M for "
        "millions: " +
        std::string(text));
  return value * unit;
}

}  // namespace pixmend
