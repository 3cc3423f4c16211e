#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "resample/filters.h"

namespace pixmend {

class ThreadPool;

// One source pixel (a column in the horizontal pass, a row in the vertical
// pass) and its weight, never 0.
struct Tap {
  std::int32_t index;
  float weight;
};

// The scale of one axis. End-to-end alignment: the first and the last
// destination pixel lie on the first and the last source pixel. A single
// destination pixel has no last pixel to align; it takes 1 / source extent
// and sits on the middle of the source (see tapCentre).
float axisScale(int sourceExtent, int destinationExtent);

// The position of destination pixel i in source pixels.
float tapCentre(int i, float scale, int sourceExtent, int destinationExtent);

// The tap lists of every destination pixel of one axis, computed once and
// kept in two flat arrays: list i is taps()[first(i) .. first(i + 1)).
class AxisTaps {
 public:
  // With a pool, runs of destination pixels are computed on its threads and
  // joined in order: the lists are the same as without. Not to be called
  // from a task of that pool.
  AxisTaps(int sourceExtent, int destinationExtent, const FilterEntry& filter,
           ThreadPool* pool = nullptr);

  int size() const { return static_cast<int>(first_.size()) - 1; }
  int first(int i) const { return first_[static_cast<std::size_t>(i)]; }
  int count(int i) const { return first(i + 1) - first(i); }
  std::span<const Tap> list(int i) const {
    return {taps_.data() + first(i), static_cast<std::size_t>(count(i))};
  }
  std::span<const Tap> taps() const { return taps_; }
  int maxCount() const { return maxCount_; }

 private:
  std::vector<std::int32_t> first_;
  std::vector<Tap> taps_;
  int maxCount_ = 0;
};

}  // namespace pixmend
