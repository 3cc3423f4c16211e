#include "core/histogram_palette.h"

#include <algorithm>
#include <span>
#include <utility>

namespace pixmend {

namespace {

constexpr int kCells = 32 * 64 * 32;

__extension__ typedef __int128 Wide;

// A non-empty histogram cell with the mean colour of its pixels.
struct Cell {
  int number = 0;
  int colour[3] = {};
  std::int64_t count = 0;
};

// n-weighted sums of one component over a part of the list.
struct Moments {
  std::int64_t sum = 0;      // of n c
  std::int64_t squares = 0;  // of n c^2
};

class Splitter {
 public:
  Splitter(std::vector<std::uint8_t>& indexOfCell, std::vector<PaletteEntry>& colours)
      : indexOfCell_(indexOfCell), colours_(colours) {}

  // Splits part into at most `entries` parts; 2^k entries split it k times.
  void split(std::span<Cell> part, int entries) {
    if (part.empty()) return;
    std::int64_t total = 0;
    Moments m[3];
    for (const Cell& c : part) {
      total += c.count;
      for (int k = 0; k < 3; ++k) {
        m[k].sum += c.count * c.colour[k];
        m[k].squares += c.count * c.colour[k] * c.colour[k];
      }
    }
    if (entries == 1) {
      addEntry(part, total, m);
      return;
    }
    // total^2 times each variance (mean of squares minus square of mean), in
    // exact integers: comparing these compares the variances.
    Wide v[3];
    for (int k = 0; k < 3; ++k) v[k] = Wide{total} * m[k].squares - Wide{m[k].sum} * m[k].sum;
    int axis;
    if (3 * v[0] >= 4 * v[1] && 3 * v[0] >= 2 * v[2])
      axis = 0;
    else if (4 * v[1] >= 3 * v[0] && 3 * v[1] >= 2 * v[2])
      axis = 1;
    else
      axis = 2;

    // Cells at or below the mean first: c <= sum / total, exactly.
    const std::int64_t sum = m[axis].sum;
    auto atOrBelow = [&](const Cell& c) { return c.colour[axis] * total <= sum; };
    std::size_t front = 0, back = part.size();
    for (;;) {
      while (front < back && atOrBelow(part[front])) ++front;
      while (front < back && !atOrBelow(part[back - 1])) --back;
      if (front >= back) break;
      std::swap(part[front], part[back - 1]);
      ++front;
      --back;
    }
    split(part.subspan(front), (entries + 1) / 2);
    split(part.first(front), entries / 2);
  }

 private:
  // The rounded mean, halves to the even neighbour.
  static std::uint8_t roundedMean(std::int64_t sum, std::int64_t total) {
    std::int64_t q = sum / total;
    const std::int64_t twice = 2 * (sum % total);
    if (twice > total || (twice == total && q % 2 == 1)) ++q;
    return static_cast<std::uint8_t>(q);
  }

  void addEntry(std::span<const Cell> part, std::int64_t total, const Moments (&m)[3]) {
    const auto index = static_cast<std::uint8_t>(colours_.size());
    colours_.push_back(
        {roundedMean(m[0].sum, total), roundedMean(m[1].sum, total), roundedMean(m[2].sum, total)});
    for (const Cell& c : part) indexOfCell_[static_cast<std::size_t>(c.number)] = index;
  }

  std::vector<std::uint8_t>& indexOfCell_;
  std::vector<PaletteEntry>& colours_;
};

}  // namespace

HistogramPalette::HistogramPalette()
    : count_(kCells), lowSums_(static_cast<std::size_t>(kCells) * 3), indexOfCell_(kCells) {}

void HistogramPalette::build(int maxEntries) {
  std::vector<Cell> cells;
  for (int n = 0; n < kCells; ++n) {
    const std::uint64_t c = count_[static_cast<std::size_t>(n)];
    if (c == 0) continue;
    const std::uint64_t* low = &lowSums_[3 * static_cast<std::size_t>(n)];
    Cell cell;
    cell.number = n;
    cell.count = static_cast<std::int64_t>(c);
    cell.colour[0] = 8 * (n >> 11) + static_cast<int>(low[0] / c);
    cell.colour[1] = 4 * ((n >> 5) & 63) + static_cast<int>(low[1] / c);
    cell.colour[2] = 8 * (n & 31) + static_cast<int>(low[2] / c);
    cells.push_back(cell);
  }
  colours_.clear();
  Splitter(indexOfCell_, colours_).split(cells, std::clamp(maxEntries, 1, 256));
}

}  // namespace pixmend
