/*
 * Converts rows of pixels between the stored layouts and one common form, four bytes a pixel in
 * the order blue, green, red and a fourth byte. Decoding widens each component to 8 bits or looks
 * it up in a palette; encoding cuts it down again or asks a NearestColour, built beforehand from
 * the palette, for an index. Masked layouts turn each mask into a shift and a width first, and
 * count on masks that pass masksAreValid. Looking up a colour can write to the object's cache
 * without a lock, so threads working at once need a NearestColour each.
 */
#include "core/pixel_rows.h"

#include <bit>
#include <cstring>

#include "core/standard_palettes.h"

namespace pixmend {

namespace {

// Widening a 5- or 6-bit component rounds to the nearest 8-bit value, as
// masked layouts of any width do; cutting it again gives the component back.
constexpr std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }
// For example 32 widens to (32 * 255 + 31) / 63 = 130, and 130 >> 2 is 32 again.
constexpr std::uint8_t widen6(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

// The bounds test here lets decodeRow pass index bits straight from the row, whatever the length
// of the palette.
void putPaletteColour(const Palette& palette, unsigned index, std::uint8_t* out) {
  if (index < palette.size()) {
    const PaletteEntry& e = palette[index];
    out[0] = e.blue;
    out[1] = e.green;
    out[2] = e.red;
  } else {
    out[0] = out[1] = out[2] = 0;
  }
  out[3] = 0;
}

// The inverse of scaleField: an 8-bit value placed into a field.
std::uint32_t narrowField(std::uint8_t value, MaskField field) {
  if (field.bits == 0) return 0;
  std::uint32_t v;
  if (field.bits >= 8) {
    // A wide field takes the value in its top bits: 255 in a 10-bit field becomes 1020, which
    // scaleField shifts back to 255.
    v = std::uint32_t{value} << (field.bits - 8);
  } else {
    const std::uint32_t max = (1u << field.bits) - 1;
    // Adding 127 rounds to the nearest: 200 in a 5-bit field gives (200 * 31 + 127) / 255 = 24.
    v = (std::uint32_t{value} * max + 127) / 255;
  }
  return v << field.shift;
}

}  // namespace

MaskField maskField(std::uint32_t mask) {
  // countr_zero(0) is 32, which is no usable shift, so an empty mask gets width 0, which
  // scaleField and narrowField test before they shift.
  if (mask == 0) return {};
  // The count of set bits is the width only if they form one run. 0xF800 gives shift 11 and 5
  // bits.
  return {std::countr_zero(mask), std::popcount(mask)};
}

std::uint8_t scaleField(std::uint32_t word, MaskField field) {
  if (field.bits == 0) return 0;
  // Shifting a 32-bit value by 32 is undefined, so a field as wide as the word takes its mask from
  // the other branch.
  const std::uint32_t v =
      (word >> field.shift) & ((field.bits >= 32) ? 0xFFFFFFFFu : ((1u << field.bits) - 1));
  if (field.bits >= 8) return static_cast<std::uint8_t>(v >> (field.bits - 8));
  const std::uint32_t max = (1u << field.bits) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

bool masksAreValid(const ChannelMasks& masks, int bitsPerPixel) {
  const std::uint32_t limit =
      bitsPerPixel >= 32 ? 0xFFFFFFFFu : ((std::uint32_t{1} << bitsPerPixel) - 1);
  std::uint32_t seen = 0;
  for (std::uint32_t mask : {masks.red, masks.green, masks.blue}) {
    if (mask == 0 || (mask & ~limit) != 0 || (mask & seen) != 0) return false;
    // A mask with a gap fails the next test: 0x50 shifts down to 5, but its two set bits call for
    // 3.
    const MaskField f = maskField(mask);
    // One run of set bits: shifting it down leaves 2^bits - 1.
    if (f.bits < 32 && (mask >> f.shift) != (std::uint32_t{1} << f.bits) - 1) return false;
    seen |= mask;
  }
  return true;
}

void decodeRow(const std::uint8_t* source, int width, const RowLayout& layout, std::uint8_t* bgrx) {
  // Without a palette each index is past the end, so indexed rows decode to black instead of
  // following a null pointer.
  static const Palette kNoPalette;
  const Palette& palette = layout.palette ? *layout.palette : kNoPalette;
  switch (layout.format) {
    case PixelFormat::Format1Bit:
      // The leftmost pixel is the top bit: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
      for (int x = 0; x < width; ++x)
        putPaletteColour(palette, (source[x >> 3] >> (7 - (x & 7))) & 1u, bgrx + 4 * x);
      return;
    case PixelFormat::Format4Bit:
      // Even pixels sit in the high half of their byte, odd ones in the low half.
      for (int x = 0; x < width; ++x)
        putPaletteColour(palette, (source[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u, bgrx + 4 * x);
      return;
    case PixelFormat::Format8Bit:
      for (int x = 0; x < width; ++x) putPaletteColour(palette, source[x], bgrx + 4 * x);
      return;
    case PixelFormat::Format15Bit:
      for (int x = 0; x < width; ++x) {
        // Built from single bytes, low byte first, so neither the machine's byte order nor the
        // alignment of the row matters.
        const unsigned w = source[2 * x] | unsigned{source[2 * x + 1]} << 8;
        std::uint8_t* out = bgrx + 4 * x;
        out[0] = widen5(w & 31);
        out[1] = widen5((w >> 5) & 31);
        out[2] = widen5((w >> 10) & 31);
        out[3] = 0;
      }
      return;
    case PixelFormat::Format16Bit:
      for (int x = 0; x < width; ++x) {
        const unsigned w = source[2 * x] | unsigned{source[2 * x + 1]} << 8;
        std::uint8_t* out = bgrx + 4 * x;
        out[0] = widen5(w & 31);
        out[1] = widen6((w >> 5) & 63);
        // No mask is needed here: w has 16 bits, so 5 are left. The 15-bit case masks its red to
        // drop the unused top bit.
        out[2] = widen5(w >> 11);
        out[3] = 0;
      }
      return;
    case PixelFormat::Format24Bit:
      for (int x = 0; x < width; ++x) {
        std::uint8_t* out = bgrx + 4 * x;
        const std::uint8_t* in = source + 3 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
      }
      return;
    case PixelFormat::FormatDevice:
    case PixelFormat::Format32Bit:
    case PixelFormat::Format32BitAlpha:
      for (int x = 0; x < width; ++x) {
        std::uint8_t* out = bgrx + 4 * x;
        const std::uint8_t* in = source + 4 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
      }
      return;
    case PixelFormat::FormatCustom: {
      const MaskField red = maskField(layout.masks.red);
      const MaskField green = maskField(layout.masks.green);
      const MaskField blue = maskField(layout.masks.blue);
      // The fields are worked out once for the row. A pixel takes whole bytes, at most four, as
      // they are gathered into a 32-bit word.
      const int bytes = layout.bitsPerPixel / 8;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = source + bytes * x;
        std::uint32_t word = 0;
        for (int i = 0; i < bytes; ++i) word |= std::uint32_t{in[i]} << (8 * i);
        std::uint8_t* out = bgrx + 4 * x;
        out[0] = scaleField(word, blue);
        out[1] = scaleField(word, green);
        out[2] = scaleField(word, red);
        out[3] = 0;
      }
      return;
    }
  }
}

void decodeRowWithAlpha(const std::uint8_t* source, int width, const RowLayout& layout,
                        std::uint8_t* bgra) {
  if (layout.format == PixelFormat::Format32BitAlpha) {
    std::memcpy(bgra, source, static_cast<std::size_t>(width) * 4);
    return;
  }
  // decodeRow leaves 0 in the fourth byte, so the alpha has to be filled in after it.
  decodeRow(source, width, layout, bgra);
  if (!isIndexed(layout.format) || layout.palette == nullptr) {
    for (int x = 0; x < width; ++x) bgra[4 * x + 3] = 255;
    return;
  }
  // Indexed: the alpha of each pixel's entry.
  const Palette& palette = *layout.palette;
  const int bits = bitsPerPixelOf(layout.format);
  for (int x = 0; x < width; ++x) {
    const unsigned index = paletteIndexAt(source, x, bits);
    bgra[4 * x + 3] = index < palette.size() ? palette[index].alpha : 255;
  }
}

NearestColour::NearestColour(const Palette& palette)
    : palette_(palette), halftone_(palette == halftonePalette()) {
  if (halftone_) {
    // The grey of the halftone palette nearest to (r, g, b) depends only on
    // r + g + b: the distance to grey v is 3v^2 - 2v(r + g + b) + constant.
    for (int sum = 0; sum < 766; ++sum) {
      // The loop covers the sums 0 to 3 * 255 = 765. A sum of 300 is nearest to grey 100, which is
      // k = 15, so the table holds entry 231.
      std::int64_t best = INT64_MAX;
      for (int k = 0; k < 40; ++k) {
        const std::int64_t v = palette_[216 + k].red;
        const std::int64_t d = 3 * v * v - 2 * v * sum;
        if (d < best) {
          best = d;
          greyForSum_[sum] = static_cast<std::uint8_t>(216 + k);
        }
      }
    }
  } else {
    // Zeroed entries have no valid bit; without that bit, an unused slot would pass for colour 0
    // with index 0.
    cache_.assign(4096, 0);
  }
}

std::uint8_t NearestColour::indexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  if (halftone_) {
    // The cube is separable, so its nearest entry is the nearest level on
    // each axis (no ties: 51 is odd). The grey comes from the table; an equal
    // distance keeps the cube entry, whose index is lower.
    const int r = (red + 25) / 51, g = (green + 25) / 51, b = (blue + 25) / 51;
    // Adding 25 before dividing by 51 picks the nearest level: 76 goes to 51 and 77 to 102, each
    // 25 away.
    const int dr = red - r * 51, dg = green - g * 51, db = blue - b * 51;
    const int cubeDistance = dr * dr + dg * dg + db * db;
    // For (100, 100, 100) the cube offers 102 on each axis, a distance of 12, while the table
    // gives grey 100 at distance 0, so the grey wins.
    const std::uint8_t grey = greyForSum_[red + green + blue];
    const int v = palette_[grey].red;
    const int greyDistance =
        (red - v) * (red - v) + (green - v) * (green - v) + (blue - v) * (blue - v);
    if (greyDistance < cubeDistance) return grey;
    return static_cast<std::uint8_t>(r * 36 + g * 6 + b);
  }
  // A cache entry holds a valid bit (32), the index (24-31) and the colour.
  const std::uint32_t colour = makeColour(red, green, blue);
  // The product wraps at 32 bits and the shift leaves the top 12, a slot from 0 to 4095. The size
  // of the cache and the shift must change together.
  std::uint64_t& entry = cache_[(colour * 2654435761u) >> 20];
  // Different colours can share a slot, so the whole colour is compared. This needs makeColour to
  // leave the top byte 0.
  if ((entry >> 32) != 0 && (entry & 0xFFFFFF) == colour)
    return static_cast<std::uint8_t>(entry >> 24);
  const std::uint8_t index = scan(red, green, blue);
  // The newcomer replaces whatever the slot held; a displaced colour is simply scanned again when
  // it returns.
  entry = std::uint64_t{1} << 32 | std::uint64_t{index} << 24 | colour;
  return index;
}

std::uint8_t NearestColour::scan(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  int best = INT32_MAX;
  std::uint8_t bestIndex = 0;
  // The index must fit in a byte, so entries past 255 are not considered. An empty palette gives
  // index 0.
  for (std::size_t i = 0; i < palette_.size() && i < 256; ++i) {
    const PaletteEntry& e = palette_[i];
    const int dr = red - e.red, dg = green - e.green, db = blue - e.blue;
    const int d = dr * dr + dg * dg + db * db;
    // Strictly less, so the first of several equal entries stays.
    if (d < best) {
      best = d;
      bestIndex = static_cast<std::uint8_t>(i);
    }
  }
  return bestIndex;
}

void encodeRow(const std::uint8_t* bgrx, int width, const RowLayout& layout,
               const NearestColour* nearest, std::uint8_t* destination) {
  const PixelFormat format = layout.format;
  switch (format) {
    case PixelFormat::Format1Bit:
      // The indices are ORed in below, so old bits must go first. Ten pixels clear two bytes,
      // which also zeroes the six spare bits.
      std::memset(destination, 0, static_cast<std::size_t>((width + 7) / 8));
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = bgrx + 4 * x;
        // The mask keeps an index out of the neighbouring pixels' bits; only indices 0 and 1 come
        // through whole.
        const unsigned index = nearest->indexOf(in[2], in[1], in[0]) & 1u;
        destination[x >> 3] =
            static_cast<std::uint8_t>(destination[x >> 3] | index << (7 - (x & 7)));
      }
      return;
    case PixelFormat::Format4Bit:
      std::memset(destination, 0, static_cast<std::size_t>((width + 1) / 2));
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = bgrx + 4 * x;
        // Here indices up to 15 come through whole.
        const unsigned index = nearest->indexOf(in[2], in[1], in[0]) & 15u;
        destination[x >> 1] =
            static_cast<std::uint8_t>(destination[x >> 1] | index << ((x & 1) ? 0 : 4));
      }
      return;
    case PixelFormat::Format8Bit:
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = bgrx + 4 * x;
        destination[x] = nearest->indexOf(in[2], in[1], in[0]);
      }
      return;
    case PixelFormat::Format15Bit:
    case PixelFormat::Format16Bit:
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = bgrx + 4 * x;
        // The low bits are cut off, not rounded, which undoes the widening in decodeRow: 16 was
        // widened to 132, and 132 >> 3 is 16.
        const unsigned w =
            format == PixelFormat::Format15Bit
                ? (unsigned{in[2]} >> 3) << 10 | (unsigned{in[1]} >> 3) << 5 | in[0] >> 3
                : (unsigned{in[2]} >> 3) << 11 | (unsigned{in[1]} >> 2) << 5 | in[0] >> 3;
        destination[2 * x] = static_cast<std::uint8_t>(w);
        destination[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
      }
      return;
    case PixelFormat::Format24Bit:
      for (int x = 0; x < width; ++x) {
        std::uint8_t* out = destination + 3 * x;
        const std::uint8_t* in = bgrx + 4 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      return;
    case PixelFormat::FormatDevice:
    case PixelFormat::Format32Bit:
      for (int x = 0; x < width; ++x) {
        std::uint8_t* out = destination + 4 * x;
        const std::uint8_t* in = bgrx + 4 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
      }
      return;
    case PixelFormat::Format32BitAlpha:
      std::memcpy(destination, bgrx, static_cast<std::size_t>(width) * 4);
      return;
    case PixelFormat::FormatCustom: {
      const ChannelMasks& m = layout.masks;
      const int bytes = layout.bitsPerPixel / 8;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* in = bgrx + 4 * x;
        // The fields can be ORed together because valid masks do not overlap. Bits outside the
        // masks stay 0.
        const std::uint32_t word = narrowField(in[2], maskField(m.red)) |
                                   narrowField(in[1], maskField(m.green)) |
                                   narrowField(in[0], maskField(m.blue));
        std::uint8_t* out = destination + bytes * x;
        // Low byte first, the order in which decodeRow gathers the word.
        for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
      }
      return;
    }
  }
}

}  // namespace pixmend
