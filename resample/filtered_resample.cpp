#include "resample/filtered_resample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/thread_pool.h"
#include "hwy/aligned_allocator.h"
#include "resample/filtered_resample_kernels.h"
#include "resample/tap_list.h"

namespace pixmend {

namespace {

// Rows of the vertical pass handed out as one task: enough to keep the
// hand-out cheap, few enough to balance two threads on a small image.
constexpr int kVerticalRowsPerTask = 8;

// Source columns a chunk of the horizontal pass should stay within: with 16
// rows of floats that is 48 KiB, about what the first cache levels hold.
constexpr int kChunkSourceColumns = 256;

std::vector<resample_kernels::ColumnChunk> columnChunks(const AxisTaps& taps) {
  std::vector<resample_kernels::ColumnChunk> chunks;
  for (int x = 0; x < taps.size(); ++x) {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (const Tap& tap : taps.list(x)) {
      low = std::min(low, tap.index);
      high = std::max(high, tap.index);
    }
    if (high < low) low = high = 0;  // no taps: the column comes out 0
    if (!chunks.empty()) {
      auto& last = chunks.back();
      const int mergedLow = std::min(last.low, low);
      const int mergedHigh = std::max(last.high, high);
      if (mergedHigh - mergedLow < kChunkSourceColumns) {
        last = {last.begin, x + 1, mergedLow, mergedHigh};
        continue;
      }
    }
    chunks.push_back({x, x + 1, low, high});
  }
  return chunks;
}

std::unique_ptr<std::uint8_t[]> allocateBytes(std::uint64_t size) {
  if (size > kMaxPixelBytes) throw OutOfMemoryError();
  return withOutOfMemoryError([size] {
    return std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
  });
}

// A sum of the passes as a level, as the kernels make it: clamped to 0..255,
// halves to even.
std::uint8_t levelOf(float sum) {
  return static_cast<std::uint8_t>(std::nearbyint(std::clamp(sum, 0.0f, 255.0f)));
}

// The level one pass makes of a constant level under a list of taps, summed
// in the order the kernels sum.
std::uint8_t filteredLevel(std::span<const Tap> taps, std::uint8_t level) {
  float sum = 0.0f;
  for (const Tap& tap : taps) sum = sum + tap.weight * static_cast<float>(level);
  return levelOf(sum);
}

// The opaque level of every pixel, what the two passes make of alpha 255,
// four times over: a byte for every byte of a row. The horizontal pass gives
// one level per column; the few distinct ones are put through each row's
// vertical taps. Rows whose taps give the same levels share one row of them,
// made once; past kSharedRows different ones, a row is made where it is used.
class OpaqueLevels {
 public:
  static constexpr std::size_t kSharedRows = 64;

  OpaqueLevels(const AxisTaps& xTaps, const AxisTaps& yTaps) {
    for (int x = 0; x < xTaps.size(); ++x) {
      const std::uint8_t level = filteredLevel(xTaps.list(x), 255);
      auto found = std::find(distinct_.begin(), distinct_.end(), level);
      if (found == distinct_.end()) found = distinct_.insert(distinct_.end(), level);
      columns_.push_back(static_cast<std::uint8_t>(found - distinct_.begin()));
    }
    std::map<std::vector<std::uint8_t>, int> known;
    for (int y = 0; y < yTaps.size(); ++y) {
      std::vector<std::uint8_t> levels = rowLevels(yTaps.list(y));
      auto [at, added] = known.try_emplace(std::move(levels), static_cast<int>(shared_.size()));
      if (added && shared_.size() < kSharedRows) {
        shared_.emplace_back(rowBytes());
        fill(at->first, shared_.back().data());
      }
      rows_.push_back(at->second < static_cast<int>(shared_.size()) ? at->second : -1);
    }
  }

  std::size_t rowBytes() const { return 4 * columns_.size(); }

  // The levels of row y; scratch holds rowBytes() bytes for a row not shared.
  const std::uint8_t* ofRow(int y, std::span<const Tap> yTaps, std::uint8_t* scratch) const {
    const int shared = rows_[static_cast<std::size_t>(y)];
    if (shared >= 0) return shared_[static_cast<std::size_t>(shared)].data();
    fill(rowLevels(yTaps), scratch);
    return scratch;
  }

 private:
  std::vector<std::uint8_t> rowLevels(std::span<const Tap> yTaps) const {
    std::vector<std::uint8_t> levels;
    for (std::uint8_t column : distinct_) levels.push_back(filteredLevel(yTaps, column));
    return levels;
  }

  void fill(const std::vector<std::uint8_t>& levels, std::uint8_t* out) const {
    for (std::size_t x = 0; x < columns_.size(); ++x)
      std::fill_n(out + 4 * x, 4, levels[columns_[x]]);
  }

  std::vector<std::uint8_t> columns_;   // index into distinct_
  std::vector<std::uint8_t> distinct_;  // the horizontal pass's levels
  std::vector<std::vector<std::uint8_t>> shared_;
  std::vector<int> rows_;  // index into shared_, or -1
};

}  // namespace

void filteredResample(Bitmap& source, Bitmap& destination, FilterFunction filter, float support) {
  if (source.width() < 1 || source.height() < 1) throw Error(kSourceTooSmallMessage);
  if (destination.width() < 1 || destination.height() < 1) throw Error(kDestinationTooSmallMessage);
  const bool alpha = carriesAlpha(source);
  const PixelFormat format = alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit;
  const int channels = alpha ? 4 : 3;
  source.setPixelFormat(format);
  destination.setPixelFormat(format);
  destination.setMetadata(source.metadata());

  const int sourceWidth = source.width();
  const int sourceHeight = source.height();
  const int width = destination.width();
  const int height = destination.height();
  const FilterEntry entry{filter, support};
  ThreadPool& pool = ThreadPool::shared();
  const AxisTaps xTaps(sourceWidth, width, entry, &pool);
  const AxisTaps yTaps(sourceHeight, height, entry, &pool);

  // The intermediate image: destination width, source height, rows top-down.
  const std::size_t rowBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(width);
  const std::ptrdiff_t middleStride = static_cast<std::ptrdiff_t>((rowBytes + 3) / 4 * 4);
  const auto middle = allocateBytes(static_cast<std::uint64_t>(middleStride) *
                                    static_cast<std::uint64_t>(sourceHeight));  // both below 2^31

  // With alpha the horizontal pass premultiplies colour as it reads it, and
  // the vertical pass divides each pixel back as it sums it.
  const Bitmap& input = source;
  const std::size_t block = resample_kernels::blockRows();
  const std::vector<resample_kernels::ColumnChunk> chunks =
      withOutOfMemoryError([&] { return columnChunks(xTaps); });
  int widestChunk = 0;
  for (const auto& chunk : chunks) widestChunk = std::max(widestChunk, chunk.high - chunk.low + 1);
  const std::size_t scratchFloats =
      static_cast<std::size_t>(channels) * static_cast<std::size_t>(widestChunk) * block;
  std::vector<hwy::AlignedFreeUniquePtr<float[]>> scratch;
  withOutOfMemoryError([&] {
    for (int t = 0; t < pool.threadCount(); ++t) {
      scratch.push_back(hwy::AllocateAligned<float>(scratchFloats));
      if (!scratch.back()) throw OutOfMemoryError();
    }
  });

  const int blocks = static_cast<int>((static_cast<std::size_t>(sourceHeight) + block - 1) / block);
  pool.run(blocks, [&](int task, int thread) {
    const int top = task * static_cast<int>(block);
    const int rows = std::min(static_cast<int>(block), sourceHeight - top);
    std::vector<const std::uint8_t*> in(block);
    std::vector<std::uint8_t*> out(block);
    for (std::size_t r = 0; r < block; ++r) {
      const int y = top + std::min(static_cast<int>(r), rows - 1);
      in[r] = input.row(y);
      out[r] = middle.get() + static_cast<std::ptrdiff_t>(y) * middleStride;
    }
    resample_kernels::horizontalBlock(in.data(), rows, chunks.data(),
                                      static_cast<int>(chunks.size()), xTaps, channels, out.data(),
                                      scratch[static_cast<std::size_t>(thread)].get());
  });

  std::uint8_t* const top = destination.row(0);
  const std::ptrdiff_t stride = destination.stride();
  const int tasks = (height + kVerticalRowsPerTask - 1) / kVerticalRowsPerTask;
  const std::optional<OpaqueLevels> opaqueLevels = alpha ? withOutOfMemoryError([&] {
    return std::optional<OpaqueLevels>(std::in_place, xTaps, yTaps);
  })
                                                         : std::nullopt;
  pool.run(tasks, [&](int task, int) {
    std::vector<std::uint8_t> levelScratch;
    const int end = std::min(height, (task + 1) * kVerticalRowsPerTask);
    for (int y = task * kVerticalRowsPerTask; y < end; ++y) {
      const std::span<const Tap> taps = yTaps.list(y);
      std::uint8_t* const row = top - static_cast<std::ptrdiff_t>(y) * stride;
      if (alpha) {
        if (levelScratch.empty()) levelScratch.resize(opaqueLevels->rowBytes());
        resample_kernels::verticalRowWithAlpha(
            middle.get(), middleStride, taps.data(), static_cast<int>(taps.size()),
            opaqueLevels->ofRow(y, taps, levelScratch.data()), row, rowBytes);
      } else {
        resample_kernels::verticalRow(middle.get(), middleStride, taps.data(),
                                      static_cast<int>(taps.size()), row, rowBytes);
      }
    }
  });
}

}  // namespace pixmend
