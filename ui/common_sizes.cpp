#include "ui/common_sizes.h"

#include <cmath>

namespace pixmend {

namespace {
constexpr double kLowest = -2147483648.0;
constexpr double kHighest = 2147483647.0;
}  // namespace

int roundHalfEven(double value) {
  // The default rounding mode of the floating-point environment is to
  // nearest, ties to even.
  const double rounded = std::nearbyint(value);
  if (!(rounded > kLowest)) return static_cast<int>(kLowest);
  if (rounded > kHighest) return static_cast<int>(kHighest);
  return static_cast<int>(rounded);
}

}  // namespace pixmend
