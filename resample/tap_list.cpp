#include "resample/tap_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/thread_pool.h"

namespace pixmend {

float axisScale(int sourceExtent, int destinationExtent) {
  if (sourceExtent == 1)
    return static_cast<float>(destinationExtent) / static_cast<float>(sourceExtent);
  if (destinationExtent == 1) return 1.0f / static_cast<float>(sourceExtent);
  return static_cast<float>(destinationExtent - 1) / static_cast<float>(sourceExtent - 1);
}

float tapCentre(int i, float scale, int sourceExtent, int destinationExtent) {
  if (destinationExtent == 1 && sourceExtent > 1)
    return static_cast<float>(sourceExtent - 1) / 2.0f;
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

struct AxisGeometry {
  int sourceExtent;
  int destinationExtent;
  float scale;
  FilterFunction filter;
  bool reducing;
  float reach;
  float step;
};

AxisGeometry axisGeometry(int sourceExtent, int destinationExtent, const FilterEntry& entry) {
  const float scale = axisScale(sourceExtent, destinationExtent);
  const bool reducing = scale < 1.0f;
  return {.sourceExtent = sourceExtent,
          .destinationExtent = destinationExtent,
          .scale = scale,
          .filter = entry.filter,
          .reducing = reducing,
          .reach = reducing ? entry.support / scale : entry.support,
          .step = 1.0f / scale};
}

// The source positions destination pixel i may take, before reflection.
struct Reach {
  std::int64_t low;
  std::int64_t high;
};

Reach reachOf(const AxisGeometry& axis, float centre) {
  // The ends are taken from the exact difference, not a rounded one.
  return {static_cast<std::int64_t>(std::floor(static_cast<double>(centre) - axis.reach)),
          static_cast<std::int64_t>(std::ceil(static_cast<double>(centre) + axis.reach))};
}

// Writes the list of destination pixel i from out on; returns its length.
std::int32_t writeTaps(const AxisGeometry& axis, int i, Tap* out) {
  const float centre = tapCentre(i, axis.scale, axis.sourceExtent, axis.destinationExtent);
  const Reach reach = reachOf(axis, centre);
  std::int32_t count = 0;
  for (std::int64_t j = reach.low; j <= reach.high; ++j) {
    const float distance = centre - static_cast<float>(j);
    const float weight =
        axis.reducing ? axis.filter(distance / axis.step) / axis.step : axis.filter(distance);
    if (weight == 0.0f) continue;
    out[count++] = {sourceIndex(j, axis.sourceExtent), weight};
  }
  return count;
}

// Destination pixels a task of the pool computes.
constexpr int kPixelsPerPiece = 64;

}  // namespace

AxisTaps::AxisTaps(int sourceExtent, int destinationExtent, const FilterEntry& entry,
                   ThreadPool* pool) {
  const AxisGeometry axis = axisGeometry(sourceExtent, destinationExtent, entry);
  withOutOfMemoryError([&] {
    // Every list first gets room for its whole reach; the lists are then
    // moved together, so the pieces can be computed in any order.
    std::vector<std::int64_t> slot(static_cast<std::size_t>(destinationExtent) + 1);
    for (int i = 0; i < destinationExtent; ++i) {
      const Reach reach = reachOf(axis, tapCentre(i, axis.scale, sourceExtent, destinationExtent));
      slot[static_cast<std::size_t>(i) + 1] =
          slot[static_cast<std::size_t>(i)] + (reach.high - reach.low + 1);
      if (slot[static_cast<std::size_t>(i) + 1] > std::numeric_limits<std::int32_t>::max()) {
        throw OutOfMemoryError();
      }
    }
    taps_.resize(static_cast<std::size_t>(slot.back()));
    first_.resize(static_cast<std::size_t>(destinationExtent) + 1);
    const auto fillPiece = [&](int piece, int) {
      const int end = std::min(destinationExtent, (piece + 1) * kPixelsPerPiece);
      for (int i = piece * kPixelsPerPiece; i < end; ++i) {
        first_[static_cast<std::size_t>(i) + 1] =
            writeTaps(axis, i, taps_.data() + slot[static_cast<std::size_t>(i)]);
      }
    };
    const int pieceCount = (destinationExtent + kPixelsPerPiece - 1) / kPixelsPerPiece;
    if (pool != nullptr) {
      pool->run(pieceCount, fillPiece);
    } else {
      for (int piece = 0; piece < pieceCount; ++piece) fillPiece(piece, 0);
    }
    // first_[i + 1] holds the length of list i so far.
    std::int32_t end = 0;
    for (int i = 0; i < destinationExtent; ++i) {
      const std::int32_t count = first_[static_cast<std::size_t>(i) + 1];
      const Tap* from = taps_.data() + slot[static_cast<std::size_t>(i)];
      std::copy(from, from + count, taps_.data() + end);
      end += count;
      first_[static_cast<std::size_t>(i) + 1] = end;
      maxCount_ = std::max(maxCount_, count);
    }
    taps_.resize(static_cast<std::size_t>(end));
  });
}

}  // namespace pixmend
