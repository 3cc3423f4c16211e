/*
 * Draws into a Bitmap row by row in the layout it already has. draw and stretchDraw lead to
 * copyRect, which decodes source rows to four bytes a pixel, picks a source pixel for each target
 * column and passes unbroken runs to putSegment. fillRect passes the same one-colour run for every
 * row. Both fetch rows through target.row(), which detaches shared pixels and renames
 * FormatDevice, so they note that format beforehand and restore it at the end.
 */
#include "core/canvas.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/pixel_rows.h"

namespace pixmend {

namespace {

// Writes the colours of bgrx (one per pixel from column `left` on) into a row.
void putSegment(std::uint8_t* row, int left, int count, const std::uint8_t* bgrx,
                const RowLayout& layout, const NearestColour* nearest) {
  const int bits = layout.bitsPerPixel;
  if (bits % 8 == 0) {
    encodeRow(bgrx, count, layout, nearest, row + static_cast<std::ptrdiff_t>(left) * (bits / 8));
    return;
  }
  const unsigned mask = (1u << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* c = bgrx + 4 * i;
    // Depths below 8 bits need nearest, so the caller must not pass null for them.
    const unsigned index = nearest->indexOf(c[2], c[1], c[0]) & mask;
    const int bit = (left + i) * bits;
    const int shift = 8 - bits - bit % 8;
    std::uint8_t& byte = row[bit / 8];
    // Only this pixel's bits are replaced. At 4 bits, column 3 starts at bit 12, so it takes the
    // low half of byte 1 and column 2 keeps the high half.
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | index << shift);
  }
}

}  // namespace

void Canvas::draw(int x, int y, const Bitmap& source) {
  stretchDraw({x, y, x + source.width(), y + source.height()}, source);
}

void Canvas::copyRect(const Rect& destination, const Canvas& source, const Rect& sourceRect) {
  const Bitmap& from = source.bitmap();
  // Leaving here on an empty or reversed rectangle also keeps the divisions by dw and dh below
  // from dividing by zero.
  if (destination.width() <= 0 || destination.height() <= 0 || sourceRect.width() <= 0 ||
      sourceRect.height() <= 0 || from.isEmpty() || target_->isEmpty())
    return;
  // Reading a copy keeps this working when source and target are one bitmap.
  const Bitmap reading = from;
  // If both are one bitmap, reading makes its block shared, so the first target.row(y) moves the
  // target to a new block and the old pixels stay readable.
  Bitmap& target = *target_;
  const Rect clipped{std::max(destination.left, 0), std::max(destination.top, 0),
                     std::min(destination.right, target.width()),
                     std::min(destination.bottom, target.height())};
  if (clipped.width() <= 0 || clipped.height() <= 0) return;

  const RowLayout sourceLayout = RowLayout::of(reading);
  const RowLayout targetLayout = RowLayout::of(target);
  std::optional<NearestColour> nearest;
  if (isIndexed(target.pixelFormat())) nearest.emplace(target.palette());
  std::vector<std::uint8_t> sourceRow(static_cast<std::size_t>(reading.width()) * 4);
  std::vector<std::uint8_t> segment(static_cast<std::size_t>(clipped.width()) * 4);
  const bool device = target.pixelFormat() == PixelFormat::FormatDevice;
  const std::int64_t dw = destination.width(), dh = destination.height();
  const std::int64_t sw = sourceRect.width(), sh = sourceRect.height();
  int decodedRow = -1;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    // Measured from the unclipped destination, so cutting off an edge does not shift the picture.
    // Two source rows stretched over four give 0, 0, 1, 1.
    const std::int64_t sy = sourceRect.top + (y - destination.top) * sh / dh;
    std::uint8_t* out = target.row(y);
    const bool rowInside = sy >= 0 && sy < reading.height();
    // When enlarging, neighbouring target rows often use the same source row, which is then
    // decoded once.
    if (rowInside && sy != decodedRow) {
      decodeRow(reading.row(static_cast<int>(sy)), reading.width(), sourceLayout, sourceRow.data());
      decodedRow = static_cast<int>(sy);
    }
    int count = 0;
    int start = clipped.left;
    // Source pixels outside the source bitmap leave the target as it was.
    auto flush = [&](int end) {
      if (count > 0)
        putSegment(out, start, count, segment.data(), targetLayout, nearest ? &*nearest : nullptr);
      count = 0;
      // The next run starts just past the skipped column, even when there was nothing to write.
      // Unscaled with sourceRect.left = -2, the first two columns are skipped and the run starts
      // at the third.
      start = end + 1;
    };
    for (int x = clipped.left; x < clipped.right; ++x) {
      const std::int64_t sx = sourceRect.left + (x - destination.left) * sw / dw;
      if (!rowInside || sx < 0 || sx >= reading.width()) {
        flush(x);
        continue;
      }
      std::copy_n(sourceRow.data() + 4 * sx, 4, segment.data() + 4 * count);
      ++count;
    }
    flush(clipped.right);
  }
  // Writing rows fixes a FormatDevice bitmap's layout; the pixels are the same.
  if (device) target.setPixelFormat(PixelFormat::FormatDevice);
}

void Canvas::stretchDraw(const Rect& destination, const Bitmap& source) {
  // A temporary bitmap shares the pixels, so this makes no copy.
  Bitmap shared = source;
  // Canvas needs a bitmap that is not const, which source is, so the sharing copy takes its place.
  copyRect(destination, Canvas(shared), {0, 0, source.width(), source.height()});
}

void Canvas::fillRect(const Rect& rect, ColourValue colour) {
  Bitmap& target = *target_;
  const Rect clipped{std::max(rect.left, 0), std::max(rect.top, 0),
                     std::min(rect.right, target.width()), std::min(rect.bottom, target.height())};
  if (target.isEmpty() || clipped.width() <= 0 || clipped.height() <= 0) return;
  const bool device = target.pixelFormat() == PixelFormat::FormatDevice;
  std::optional<NearestColour> nearest;
  if (isIndexed(target.pixelFormat())) nearest.emplace(target.palette());
  std::vector<std::uint8_t> segment(static_cast<std::size_t>(clipped.width()) * 4);
  for (int i = 0; i < clipped.width(); ++i) {
    segment[4 * i] = blueOf(colour);
    segment[4 * i + 1] = greenOf(colour);
    segment[4 * i + 2] = redOf(colour);
    segment[4 * i + 3] = 0;
  }
  // Taken before row() can rename FormatDevice to Format32Bit; it stays valid because both names
  // stand for the same bytes.
  const RowLayout layout = RowLayout::of(target);
  for (int y = clipped.top; y < clipped.bottom; ++y)
    putSegment(target.row(y), clipped.left, clipped.width(), segment.data(), layout,
               nearest ? &*nearest : nullptr);
  if (device) target.setPixelFormat(PixelFormat::FormatDevice);
}

}  // namespace pixmend
