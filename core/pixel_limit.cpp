/*
 * Holds the process-wide pixel limit in one atomic and tests picture sizes against it.
 */
#include "core/pixel_limit.h"

#include <atomic>

#include "core/error.h"

namespace pixmend {
namespace {

std::atomic<std::uint64_t> limit{kDefaultMaxPixels};

std::uint64_t magnitude(std::int64_t value) {
  // Negated as unsigned, since the lowest int64 has no positive signed counterpart.
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

}  // namespace

std::uint64_t maxPixels() { return limit.load(std::memory_order_relaxed); }

void setMaxPixels(std::uint64_t pixels) { limit.store(pixels, std::memory_order_relaxed); }

// At the default limit a width of 16384 allows 2^28 / 16384 = 16384 rows, and 16385 throws. A zero
// width passes with any height.
void checkPixelLimit(std::int64_t width, std::int64_t height) {
  const std::uint64_t w = magnitude(width);
  const std::uint64_t h = magnitude(height);
  // w * h > limit without the product overflowing: both are below 2^63.
  if (w != 0 && h > maxPixels() / w) throw OutOfMemoryError();
}

}  // namespace pixmend
