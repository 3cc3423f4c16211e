#include "imageops/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "core/orientation.h"

namespace pixmend {

namespace {

// The turned size: the bounding box of the turned picture, rounded to the
// nearest integer with halves to the even neighbour.
int turnedExtent(double a, double b) {
  return static_cast<int>(std::nearbyint(std::fabs(a) + std::fabs(b)));
}

std::uint32_t loadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void storePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Reads 32-bit pixels by coordinates without a range check per pixel.
class PixelReader {
 public:
  explicit PixelReader(const Bitmap& bitmap) : top_(bitmap.row(0)), stride_(bitmap.stride()) {}
  std::uint32_t at(int x, int y) const {
    return loadPixel(top_ - static_cast<std::ptrdiff_t>(y) * stride_ +
                     4 * static_cast<std::ptrdiff_t>(x));
  }

 private:
  const std::uint8_t* top_;
  std::ptrdiff_t stride_;
};

// The general turn: each destination pixel centre mapped back into the source.
void turnAnyAngle(const Bitmap& source, Bitmap& turned, double c, double s,
                  std::uint32_t fillPixel) {
  const int w = source.width(), h = source.height();
  const int w2 = turned.width(), h2 = turned.height();
  const PixelReader reader(source);
  for (int j = 0; j < h2; ++j) {
    const double v = j + 0.5 - h2 / 2.0;
    std::uint8_t* out = turned.row(j);
    for (int i = 0; i < w2; ++i) {
      const double u = i + 0.5 - w2 / 2.0;
      const double x = w / 2.0 + c * u + s * v;
      const double y = h / 2.0 - s * u + c * v;
      const double fx = std::floor(x), fy = std::floor(y);
      std::uint32_t pixel = fillPixel;
      if (fx >= 0 && fx < w && fy >= 0 && fy < h)
        pixel = reader.at(static_cast<int>(fx), static_cast<int>(fy));
      storePixel(out + 4 * static_cast<std::ptrdiff_t>(i), pixel);
    }
  }
}

// Exact quarter turns, in tiles so that reads and writes both stay in cache.
// The general code gives the same pixels at these angles: every sample lies
// half a pixel from a border, far beyond the rounding of cos and sin.
void turnQuarter(const Bitmap& source, Bitmap& turned, bool clockwise) {
  constexpr int kTile = 64;
  const int w2 = turned.width(), h2 = turned.height();
  const int w = source.width(), h = source.height();
  const PixelReader reader(source);
  for (int j0 = 0; j0 < h2; j0 += kTile) {
    const int j1 = std::min(j0 + kTile, h2);
    for (int i0 = 0; i0 < w2; i0 += kTile) {
      const int i1 = std::min(i0 + kTile, w2);
      for (int j = j0; j < j1; ++j) {
        std::uint8_t* out = turned.row(j);
        for (int i = i0; i < i1; ++i) {
          // Clockwise (i, j) <- (j, H - 1 - i); anticlockwise (i, j) <- (W - 1 - j, i).
          const int px = clockwise ? j : w - 1 - j;
          const int py = clockwise ? h - 1 - i : i;
          storePixel(out + 4 * static_cast<std::ptrdiff_t>(i), reader.at(px, py));
        }
      }
    }
  }
}

}  // namespace

namespace {

Bitmap rotate(const Bitmap& source, int angle, ColourValue fill, bool quarterShortcut) {
  Bitmap copy = source;
  copy.setPixelFormat(PixelFormat::Format32Bit);
  // Blue, green, red, 0 in memory: the ColourValue's red and blue exchanged.
  const std::uint32_t fillPixel = std::uint32_t{blueOf(fill)} | std::uint32_t{greenOf(fill)} << 8 |
                                  std::uint32_t{redOf(fill)} << 16;

  const double theta = angle * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const int w = copy.width(), h = copy.height();
  Bitmap turned;
  turned.setPixelFormat(PixelFormat::Format32Bit);
  turned.setSize(turnedExtent(w * c, h * s), turnedExtent(w * s, h * c));
  turned.setMetadata(source.metadata());
  if (turned.isEmpty() || copy.isEmpty()) return turned;

  const int quarter = ((angle % 360) + 360) % 360;
  if (quarterShortcut && (quarter == 90 || quarter == 270) && turned.width() == h &&
      turned.height() == w)
    turnQuarter(copy, turned, quarter == 90);
  else
    turnAnyAngle(copy, turned, c, s, fillPixel);
  return turned;
}

}  // namespace

Bitmap rotatedBitmap(const Bitmap& source, int angle, ColourValue fill) {
  return rotate(source, angle, fill, true);
}

Bitmap detail::rotatedBitmapSampled(const Bitmap& source, int angle, ColourValue fill) {
  return rotate(source, angle, fill, false);
}

void drawRotated(Canvas& canvas, int left, int top, int angle, const Bitmap& source,
                 ColourValue fill) {
  const Bitmap turned = rotatedBitmap(source, angle, fill);
  canvas.draw(left, top, turned);
}

namespace {

// The quarter turn of a 24-bit picture straight into a 24-bit result, in
// tiles: what drawing the 32-bit turn onto a blank canvas and setting 24 bits
// gives, in one pass.
Bitmap turnTrueColourQuarter(const Bitmap& display, bool clockwise) {
  constexpr int kTile = 64;
  const int w = display.width(), h = display.height();
  Bitmap result;
  result.setPixelFormat(PixelFormat::Format24Bit);
  result.setSize(h, w);
  result.setMetadata(display.metadata());
  const std::uint8_t* sourceTop = display.row(0);
  const std::ptrdiff_t sourceStride = display.stride();
  for (int j0 = 0; j0 < w; j0 += kTile) {
    const int j1 = std::min(j0 + kTile, w);
    for (int i0 = 0; i0 < h; i0 += kTile) {
      const int i1 = std::min(i0 + kTile, h);
      for (int j = j0; j < j1; ++j) {
        std::uint8_t* out = result.row(j);
        const int px = clockwise ? j : w - 1 - j;
        for (int i = i0; i < i1; ++i) {
          const int py = clockwise ? h - 1 - i : i;
          const std::uint8_t* p =
              sourceTop - py * sourceStride + 3 * static_cast<std::ptrdiff_t>(px);
          std::uint8_t* q = out + 3 * static_cast<std::ptrdiff_t>(i);
          q[0] = p[0];
          q[1] = p[1];
          q[2] = p[2];
        }
      }
    }
  }
  return result;
}

}  // namespace

Bitmap detail::turnImageByCanvas(const Bitmap& display, int angle, ColourValue fill) {
  Bitmap result;
  result.setSize(display.height(), display.width());
  Canvas canvas = result.canvas();
  drawRotated(canvas, 0, 0, angle, display, fill);
  result.setPixelFormat(PixelFormat::Format24Bit);
  result.setMetadata(display.metadata());
  return result;
}

Bitmap turnImage(const Bitmap& display, int angle, ColourValue fill) {
  const int quarter = ((angle % 360) + 360) % 360;
  // A picture with alpha turns as an exact move of its pixels, which keeps
  // its layout and palette, alpha and all; the canvas would lay it over white.
  if (carriesAlpha(display) && (quarter == 90 || quarter == 270)) {
    Bitmap turned = display;
    applyOrientation(turned, quarter == 90 ? Orientation::TurnedLeft : Orientation::TurnedRight);
    return turned;
  }
  if (display.pixelFormat() == PixelFormat::Format24Bit && !display.isEmpty() &&
      (quarter == 90 || quarter == 270))
    return turnTrueColourQuarter(display, quarter == 90);
  return detail::turnImageByCanvas(display, angle, fill);
}

}  // namespace pixmend
