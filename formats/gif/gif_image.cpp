/*
 * Converts pictures between Bitmap and GIF form, in both directions. An import turns a still into
 * one frame of byte-sized palette indices, with transparency mapped to a single index, or hands an
 * animation to importGifAnimation; saving then writes screen, tables, extensions and coded pixels
 * in file order. Loading fills the same header_ and frames_ from file bytes, and toBitmap rebuilds
 * a still from them or composites several frames. Import and load both empty that shared state
 * first, so a failed one does not leave the previous document behind, and saving needs content put
 * there beforehand.
 */
#include "formats/gif/gif_image.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "core/alpha.h"
#include "core/canvas.h"
#include "core/file_io.h"
#include "core/pixel_rows.h"
#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_animation_import.h"
#include "formats/gif/gif_compositor.h"
#include "formats/gif/gif_decoder.h"
#include "formats/gif/gif_encoder.h"

namespace pixmend {

namespace {

// Screen and frame sizes are stored in 16-bit fields, so this is the largest side a file can
// express.
constexpr int kMaxGifSize = 65535;

// Words go out low byte first: 320 is written as 0x40, 0x01.
void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Entries then black up to 2^bitsForColours entries.
void putColorMap(std::vector<std::uint8_t>& out, const TGIFColorMap& map) {
  for (const PaletteEntry& e : map.entries()) out.insert(out.end(), {e.red, e.green, e.blue});
  // Five entries need 3 bits, so 8 - 5 = 3 black entries (9 zero bytes) follow. Callers pass only
  // non-empty maps: for an empty one bits is 0 and padding 1, which would write a stray entry.
  const int padding = (1 << map.bitsForColours()) - map.colourCount();
  out.insert(out.end(), static_cast<std::size_t>(padding) * 3, 0);
}

// Sorts order[left..right] by descending count: a quicksort taking the
// middle element of each range as pivot and partitioning from both ends.
void sortByCount(std::array<int, 256>& order, int left, int right,
                 const std::array<std::uint64_t, 256>& counts) {
  int i = left;
  do {
    i = left;
    int j = right;
    // The pivot is kept as a count, not a position, because the swaps below may move its element.
    // Its presence in the range also stops both scans before they run off the ends.
    const std::uint64_t pivot =
        counts[static_cast<std::size_t>(order[static_cast<std::size_t>((left + right) >> 1)])];
    do {
      while (counts[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] > pivot) ++i;
      while (counts[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])] < pivot) --j;
      if (i <= j) {
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Only the left part recurses; the right part is handled by the outer loop with left moved up
    // to i. Equal counts may change their relative order.
    if (left < j) sortByCount(order, left, j, counts);
    left = i;
  } while (i < right);
}

}  // namespace

// Resets the document only: warning_ and pixelLimit_ keep their values, so settings made before an
// import or load stay in force.
void TGIFImage::clear() {
  frames_.clear();
  header_ = TGIFHeader{};
}

void TGIFImage::importBitmap(const Bitmap& bitmap) {
  clear();
  if (bitmap.isAnimated()) {
    importGifAnimation(*bitmap.animation(), *this);
    return;
  }
  auto frame = std::make_unique<TGIFSubImage>();
  if (!bitmap.isEmpty()) {
    // setSize narrows its arguments to 16 bits, so a width of 65536 would become 0. The check has
    // to come before that call.
    if (bitmap.width() > kMaxGifSize || bitmap.height() > kMaxGifSize)
      throw GIFException(kGifImageTooLarge);
    frame->setSize(bitmap.width(), bitmap.height());
    // The screen is 0 x 0 after clear(), so for a still it takes exactly the size of the frame.
    header_.screenWidth = std::max<std::uint16_t>(header_.screenWidth, frame->descriptor.width);
    header_.screenHeight = std::max<std::uint16_t>(header_.screenHeight, frame->descriptor.height);

    const bool indexed = isIndexed(bitmap.pixelFormat());
    // Indexed bitmaps keep their own palette and indices; others go through the cube reduction,
    // whose result has a palette. The code below therefore handles indexed pixels only.
    const Bitmap working = indexed ? bitmap : reduceToCube(bitmap);
    const Palette& palette = working.palette();
    frame->localColorMap.assign(std::vector<PaletteEntry>(
        palette.begin(), palette.begin() + std::min<std::ptrdiff_t>(std::ssize(palette), 256)));

    const int width = working.width();
    const int bits = working.bitsPerPixel();
    std::uint8_t* out = frame->pixels().data();
    // Source rows are fetched one by one through row(y), while out advances by exactly width
    // because frame pixels have no row padding.
    for (int y = 0; y < working.height(); ++y, out += width) {
      const std::uint8_t* in = working.row(y);
      if (bits == 8) {
        std::copy(in, in + width, out);
      } else {
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x) {
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and x = 1
          // gives shift 0; at 1 bit, x = 9 reads byte 1 with shift 6.
          const int shift = 8 - bits * (x % perByte + 1);
          out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
        }
      }
    }
    // Palette alpha takes precedence. The bitmap's transparent colour is tried only when no pixel
    // lies on a clear entry, so at most one graphic control extension is added.
    if (!importAlpha(*frame) && bitmap.transparent()) importTransparency(*frame, bitmap);
  }
  // An empty bitmap still yields a frame, one without pixels. saveToBytes accepts it and writes no
  // image for it.
  frames_.push_back(std::move(frame));
}

// Works in two passes: the first marks the entries with alpha below 128 (127 is clear, 128
// opaque), the second redirects their pixels to the lowest such index. With clear entries 3 and 7,
// pixels of value 7 become 3 and transparentIndex is 3. The palette itself is not changed.
bool TGIFImage::importAlpha(TGIFSubImage& frame) {
  // GIF knows one transparent index and no partial alpha: every entry below
  // half alpha counts as transparent, and their pixels all go to the first.
  const TGIFLocalColorMap& map = frame.localColorMap;
  // Sized for every byte value, so a pixel can index it without a range check.
  std::array<bool, 256> clear{};
  int first = -1;
  for (int i = 0; i < map.colourCount(); ++i) {
    if (map[i].alpha >= 128) continue;
    clear[static_cast<std::size_t>(i)] = true;
    if (first < 0) first = i;
  }
  if (first < 0) return false;
  bool any = false;
  for (std::uint8_t& p : frame.pixels()) {
    if (!clear[p]) continue;
    p = static_cast<std::uint8_t>(first);
    any = true;
  }
  // Clear entries that no pixel uses do not count; false lets importBitmap try the transparent
  // colour instead.
  if (!any) return false;
  auto control = std::make_unique<TGIFGraphicControlExtension>();
  control->setTransparentFlag(true);
  control->transparentIndex = static_cast<std::uint8_t>(first);
  frame.addExtension(std::move(control));
  return true;
}

// Reorders the table by use, then appends one entry and moves every pixel of the bitmap's
// transparent colour to it. Matching is done on the colours of the source bitmap, not on the
// frame's palette, so a colour reduction cannot merge other colours into the transparent one.
void TGIFImage::importTransparency(TGIFSubImage& frame, const Bitmap& bitmap) {
  TGIFLocalColorMap& map = frame.localColorMap;
  std::vector<std::uint8_t>& pixels = frame.pixels();

  if (map.colourCount() > 1) {
    // add() and deleteLast() below clear this mark again; it survives only when the function
    // returns early because the table is full.
    map.setSorted(true);
    std::array<std::uint64_t, 256> counts{};
    for (std::uint8_t p : pixels) ++counts[p];
    const int n = map.colourCount();
    std::array<int, 256> order{};
    std::iota(order.begin(), order.end(), 0);
    sortByCount(order, 0, n - 1, counts);
    bool changed = false;
    for (int i = 0; i < n; ++i) changed = changed || order[static_cast<std::size_t>(i)] != i;
    if (changed) {
      // order maps new position to old index; newIndex is its inverse, used to rewrite pixels.
      // Counts {1, 5, 0} give order {1, 0, 2}, so old index 1 becomes 0 and old index 0 becomes 1.
      std::array<std::uint8_t, 256> newIndex{};
      std::iota(newIndex.begin(), newIndex.end(), 0);
      for (int i = 0; i < n; ++i)
        newIndex[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] =
            static_cast<std::uint8_t>(i);
      for (std::uint8_t& p : pixels) p = newIndex[p];
      // Unused entries have count 0 and so sort to the end, where the loop stops. Dropping them
      // can make room in a full table for the transparent entry; in the example above two entries
      // remain.
      std::vector<PaletteEntry> entries;
      for (int i = 0;
           i < n && counts[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] > 0; ++i)
        entries.push_back(map[order[static_cast<std::size_t>(i)]]);
      map.assign(std::move(entries));
    }
  }

  const int n = map.colourCount();
  // The new entry gets index n, which must fit the 256-entry table and a byte. A table that is
  // still full leaves the frame opaque.
  if (n < 1 || n > 255) return;
  // Black is only a placeholder colour. It is added before the scan and taken back if no pixel
  // matches the key.
  map.add({0, 0, 0});
  const ColourValue key = bitmap.transparentColour();
  const int width = bitmap.width();
  const RowLayout layout = RowLayout::of(bitmap);
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * 4);
  bool any = false;
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < bitmap.height(); ++y, out += width) {
    decodeRow(bitmap.row(y), width, layout, bgrx.data());
    for (int x = 0; x < width; ++x) {
      // decodeRow delivers four bytes per pixel, blue first, hence the reversed order in
      // makeColour.
      const std::uint8_t* c = &bgrx[static_cast<std::size_t>(x) * 4];
      if (makeColour(c[2], c[1], c[0]) == key) {
        out[x] = static_cast<std::uint8_t>(n);
        any = true;
      }
    }
  }
  if (!any) {
    map.deleteLast();
    return;
  }
  auto control = std::make_unique<TGIFGraphicControlExtension>();
  control->setTransparentFlag(true);
  control->transparentIndex = static_cast<std::uint8_t>(n);
  frame.addExtension(std::move(control));
}

// Builds the file in memory: signature, screen descriptor, global table, then for each frame its
// extensions, descriptor, local table and code stream, and finally the trailer. The first loop
// must finish before anything is written, since the signature and screen byte depend on all
// frames.
std::vector<std::uint8_t> TGIFImage::saveToBytes() const {
  if (frames_.empty()) throw GIFException(kGifUnsupportedVersion);
  bool version89a = false;
  int largestBits = header_.globalColorMap.bitsForColours();
  for (const auto& frame : frames_) {
    // Extensions and the sorted flag of a local table call for the 89a signature; a document with
    // neither is written as 87a.
    version89a = version89a || frame->localColorMap.sorted() || !frame->extensions.empty();
    largestBits = std::max(largestBits, frame->localColorMap.bitsForColours());
  }
  const std::string_view signature = version89a ? "GIF89a" : "GIF87a";
  std::vector<std::uint8_t> out(signature.begin(), signature.end());

  const TGIFGlobalColorMap& global = header_.globalColorMap;
  // Both size fields hold the bit count less one: 8 bits give 7 and a packed byte of 0x77. The
  // mask keeps the value within three bits and turns the -1 of a document without tables into 7.
  const int sizeBits = (largestBits - 1) & 7;
  std::uint8_t packed = static_cast<std::uint8_t>(sizeBits << 4 | sizeBits);
  if (global.colourCount() > 0) packed |= 0x80;
  if (global.sorted()) packed |= 0x08;
  putWord(out, header_.screenWidth);
  putWord(out, header_.screenHeight);
  out.insert(out.end(), {packed, 0, 0});
  if (global.colourCount() > 0) putColorMap(out, global);

  for (const auto& frame : frames_) {
    for (const auto& extension : frame->extensions) extension->write(out);
    // The extensions are already out at this point, so a frame without pixels can still contribute
    // them.
    if (frame->isEmpty() || frame->width() == 0 || frame->height() == 0) continue;
    const TGIFLocalColorMap& local = frame->localColorMap;
    const GifImageDescriptor& d = frame->descriptor;
    std::uint8_t descriptorPacked = static_cast<std::uint8_t>(d.packed & 0x58);
    // With a local table the byte is rebuilt from the table in memory: 256 entries give 0x87, or
    // 0xA7 when sorted, and five unsorted entries give 0x82.
    if (local.colourCount() > 0)
      descriptorPacked = static_cast<std::uint8_t>(0x80 | (local.sorted() ? 0x20 : 0) |
                                                   (local.bitsForColours() - 1));
    out.push_back(kGifImageSeparator);
    putWord(out, d.left);
    putWord(out, d.top);
    putWord(out, d.width);
    putWord(out, d.height);
    out.push_back(descriptorPacked);
    // A frame without a table of its own is coded for the global one.
    int bits = global.colourCount() > 0 ? global.bitsForColours() : largestBits;
    int count = 1 << bits;
    if (local.colourCount() > 0) {
      putColorMap(out, local);
      // The size field and padding follow the power of two, but the encoder gets the real entry
      // count, below which every pixel index must lie.
      bits = local.bitsForColours();
      count = local.colourCount();
    }
    TGIFEncoder::encode(frame->pixels().data(), frame->pixels().size(), bits, count, out);
  }
  out.push_back(kGifTrailer);
  return out;
}

void TGIFImage::writeFile(const std::string& path) const { writeFileBytes(path, saveToBytes()); }

void TGIFImage::loadFromBytes(std::span<const std::uint8_t> file) {
  clear();
  readGif(file, *this);
}

void TGIFImage::readFile(const std::string& path) { loadFromBytes(readFileBytes(path)); }

Bitmap readFirstGifFrame(const std::string& path) {
  const std::vector<std::uint8_t> file = readFileBytes(path);
  TGIFImage image;
  // False from the reader becomes an empty Bitmap, not an exception.
  if (!readGifFirstFrame(file, image)) return {};
  return compositeGifAnimation(image);
}

Bitmap TGIFImage::frameBitmap(const TGIFSubImage& frame) const {
  const TGIFColorMap& map = frame.activeColorMap(header_);
  if (map.colourCount() == 0) throw GIFException(kGifNoColorTable);
  Palette palette = map.entries();
  // Padding with black to 256 entries gives every possible pixel byte a colour, even an index
  // beyond the file's table.
  palette.resize(256, PaletteEntry{0, 0, 0});
  Bitmap result;
  result.setPixelFormat(PixelFormat::Format8Bit);
  result.setPalette(std::move(palette));
  try {
    result.setSize(frame.width(), frame.height());
  } catch (const OutOfMemoryError&) {
    throw GIFException(kGifAllocationFailed);
  }
  const std::uint8_t* in = frame.pixels().data();
  for (int y = 0; y < frame.height(); ++y, in += frame.width())
    std::copy(in, in + frame.width(), result.row(y));
  // The transparent index becomes an entry with alpha 0, but only when some
  // pixel uses it: a file that merely declares one reads as opaque as before.
  if (frame.transparent()) {
    // transparent() returned true, so at least one graphic control extension exists and
    // graphicControl() cannot be null here.
    const std::uint8_t index = frame.graphicControl()->transparentIndex;
    const std::vector<std::uint8_t>& pixels = frame.pixels();
    if (std::find(pixels.begin(), pixels.end(), index) != pixels.end()) {
      Palette withAlpha = result.palette();
      withAlpha[index].alpha = 0;
      result.setPalette(std::move(withAlpha));
    }
  }
  return result;
}

Bitmap TGIFImage::toBitmap() const {
  if (frames_.empty()) return Bitmap();
  // A still goes on below; more than one counted frame leaves all assembly to the compositor.
  if (gifImageFrameCount(*this) > 1) return compositeGifAnimation(*this);
  const TGIFSubImage& first = *frames_.front();
  const int screenWidth = header_.screenWidth;
  const int screenHeight = header_.screenHeight;
  Bitmap image;
  if (first.hasImage()) {
    image = frameBitmap(first);
    // A frame that covers the screen is returned as it is, with its transparent entry kept. Only
    // the smaller or larger frames below are flattened.
    if (first.width() == screenWidth && first.height() == screenHeight) return image;
    // A screen of no size gives the picture no canvas: the frame is the picture.
    if (screenWidth == 0 || screenHeight == 0) return image;
  }
  // A frame smaller than the screen (or none) lies on a white screen.
  Bitmap screen;
  try {
    screen.setSize(screenWidth, screenHeight);
  } catch (const OutOfMemoryError&) {
    throw GIFException(kGifAllocationFailed);
  }
  // Without a frame image, or with a screen of no size, there is nothing to draw and the screen is
  // returned as created.
  if (!image.isEmpty() && !screen.isEmpty()) {
    // Transparent pixels show the white screen under them.
    flattenOver(image, kWhite);
    screen.canvas().draw(first.descriptor.left, first.descriptor.top, image);
    screen.setPixelFormat(PixelFormat::FormatDevice);
  }
  return screen;
}

}  // namespace pixmend
