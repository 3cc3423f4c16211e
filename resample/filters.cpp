#include "resample/filters.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace pixmend {

// Constants and intermediate terms are long double (the extended precision of
// the original arithmetic); squares and results are rounded to float, so the
// weights match the ones the tap lists have always had.
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

float square(float t) { return t * t; }

float sinc(float x) {
  if (x == 0.0f) return 1.0f;
  // The product is rounded to float before the sine: that is why sinc at a
  // non-zero integer is tiny rather than 0.
  const float v = static_cast<float>(kPi * x);
  return sineOverArgument(v);
}

}  // namespace

float sineOverArgumentExtended(float v) {
  return static_cast<float>(std::sin(static_cast<long double>(v)) / v);
}

float sineOverArgument(float v) {
  // The double quotient lies within 2^-50 of the extended one. Unless it is
  // nearer than 2^-46 (relative) to a point halfway between two floats, both
  // round to the same float; only then is the slow extended sine needed.
  const double quotient = std::sin(static_cast<double>(v)) / v;
  const auto rounded = static_cast<float>(quotient);
  if (!(std::fabs(rounded) >= FLT_MIN && std::fabs(rounded) < FLT_MAX))
    return sineOverArgumentExtended(v);
  // Normal floats of one sign are ordered as their bit patterns, so the
  // neighbours are one pattern away.
  const auto bits = std::bit_cast<std::uint32_t>(rounded);
  const auto lower = std::bit_cast<float>(rounded > 0.0f ? bits - 1 : bits + 1);
  const auto upper = std::bit_cast<float>(rounded > 0.0f ? bits + 1 : bits - 1);
  const double below = (static_cast<double>(lower) + rounded) / 2;
  const double above = (static_cast<double>(upper) + rounded) / 2;
  const double margin = std::fabs(quotient) * 0x1p-46;
  if (std::fabs(quotient - below) > margin && std::fabs(quotient - above) > margin) return rounded;
  return sineOverArgumentExtended(v);
}

float mitchellFilter(float x) {
  const float t = std::fabs(x);
  const float tt = square(t);
  if (t < 1.0f) {
    return static_cast<float>(
        (7.0L * (t * static_cast<long double>(tt)) - 12.0L * tt + 16.0L / 3.0L) / 6.0L);
  }
  if (t < 2.0f) {
    return static_cast<float>((-(7.0L / 3.0L) * (t * static_cast<long double>(tt)) + 12.0L * tt -
                               20.0L * t + 32.0L / 3.0L) /
                              6.0L);
  }
  return 0.0f;
}

float lanczos3Filter(float x) {
  if (std::fabs(x) < 3.0f) {
    // The product of two floats is exact in double, so it rounds to the same
    // float as the extended product.
    return static_cast<float>(static_cast<double>(sinc(x)) * sinc(x / 3.0f));
  }
  return 0.0f;
}

float bSplineFilter(float x) {
  float t = std::fabs(x);
  if (t < 1.0f) {
    const float tt = square(t);
    return static_cast<float>(0.5L * (t * static_cast<long double>(tt)) - tt + 2.0L / 3.0L);
  }
  if (t < 2.0f) {
    t = 2.0f - t;
    return static_cast<float>((1.0L / 6.0L) * (static_cast<long double>(t) * t * t));
  }
  return 0.0f;
}

float bellFilter(float x) {
  float t = std::fabs(x);
  if (t < 0.5f) return static_cast<float>(0.75L - square(t));
  if (t < 1.5f) {
    t = t - 1.5f;
    return static_cast<float>(0.5L * square(t));
  }
  return 0.0f;
}

float hermiteFilter(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) return static_cast<float>((2.0L * t - 3.0L) * square(t) + 1.0L);
  return 0.0f;
}

float triangleFilter(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) return 1.0f - t;
  return 0.0f;
}

float boxFilter(float x) {
  // The upper end belongs to the box, the lower end does not.
  if (x > -0.5f && x <= 0.5f) return 1.0f;
  return 0.0f;
}

const std::array<FilterEntry, kFilterCount>& filterTable() {
  static const std::array<FilterEntry, kFilterCount> table = {{
      {mitchellFilter, 2.0f},
      {lanczos3Filter, 3.0f},
      {bSplineFilter, 2.0f},
      {bellFilter, 1.5f},
      {hermiteFilter, 1.0f},
      {triangleFilter, 1.0f},
      {boxFilter, 0.5f},
  }};
  return table;
}

const FilterEntry& filterEntry(int entry) {
  if (entry < 1 || entry > kFilterCount) throw std::out_of_range("no such filter entry");
  return filterTable()[static_cast<std::size_t>(entry - 1)];
}

}  // namespace pixmend
