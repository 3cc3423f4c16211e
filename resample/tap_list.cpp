#include "resample/tap_list.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"

namespace pixmend {

float axisScale(int sourceExtent, int destinationExtent) {
  if (sourceExtent == 1) return static_cast<float>(destinationExtent) / static_cast<float>(sourceExtent);
  if (destinationExtent == 1) return 1.0f / static_cast<float>(sourceExtent);
  return static_cast<float>(destinationExtent - 1) / static_cast<float>(sourceExtent - 1);
}

float tapCentre(int i, float scale, int sourceExtent, int destinationExtent) {
  if (destinationExtent == 1 && sourceExtent > 1) return static_cast<float>(sourceExtent - 1) / 2.0f;
  return static_cast<float>(i) / scale;
}

namespace {

// One reflection about each edge, then the nearest edge pixel for the taps
// that a reach wider than the source still leaves outside.
std::int32_t sourceIndex(std::int64_t j, std::int64_t extent) {
  if (j < 0) {
    j = -j;
  } else if (j >= extent) {
    j = 2 * extent - 1 - j;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(j, 0, extent - 1));
}

}  // namespace

AxisTaps::AxisTaps(int sourceExtent, int destinationExtent, const FilterEntry& entry) {
  const float scale = axisScale(sourceExtent, destinationExtent);
  const FilterFunction filter = entry.filter;
  const bool reducing = scale < 1.0f;
  const float reach = reducing ? entry.support / scale : entry.support;
  const float step = 1.0f / scale;
  try {
    first_.reserve(static_cast<std::size_t>(destinationExtent) + 1);
    taps_.reserve(static_cast<std::size_t>(destinationExtent) *
                  static_cast<std::size_t>(std::min(2.0f * reach + 3.0f, 1.0e6f)));
    first_.push_back(0);
    for (int i = 0; i < destinationExtent; ++i) {
      const float centre = tapCentre(i, scale, sourceExtent, destinationExtent);
      // The ends are taken from the exact difference, not a rounded one.
      const auto low = static_cast<std::int64_t>(std::floor(static_cast<double>(centre) - reach));
      const auto high = static_cast<std::int64_t>(std::ceil(static_cast<double>(centre) + reach));
      for (std::int64_t j = low; j <= high; ++j) {
        const float distance = centre - static_cast<float>(j);
        const float weight = reducing ? filter(distance / step) / step : filter(distance);
        if (weight == 0.0f) continue;
        taps_.push_back({sourceIndex(j, sourceExtent), weight});
      }
      first_.push_back(static_cast<std::int32_t>(taps_.size()));
      maxCount_ = std::max(maxCount_, count(i));
    }
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError();
  } catch (const std::length_error&) {
    throw OutOfMemoryError();
  }
}

}  // namespace pixmend
