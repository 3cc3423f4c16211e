#include "core/pixel_memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/out_of_memory.h"

namespace pixmend {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Freed large blocks kept at most: enough for the photo just closed or
// replaced by its reduced copy and one intermediate, bounded in bytes so that
// the program never sits on much memory it does not use.
constexpr std::size_t kMaxCachedBlocks = 4;
constexpr std::size_t kMaxCachedBytes = std::size_t{384} << 20;

struct CachedBlock {
  std::uint8_t* data;
  std::size_t capacity;
};

struct BlockCache {
  std::mutex mutex;
  std::vector<CachedBlock> blocks;  // oldest first
  std::size_t bytes = 0;
};

// Built on first use and never destroyed, so that a Bitmap freed during
// program exit still finds it.
BlockCache& cache() {
  alignas(BlockCache) static unsigned char storage[sizeof(BlockCache)];
  static BlockCache* const instance = ::new (storage) BlockCache;
  return *instance;
}

std::size_t roundUpToHugePage(std::size_t size) {
  return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// Mapped blocks are out of AddressSanitizer's sight, so under it the bytes a
// block does not hand out (its tail, and the whole of a kept block) are
// marked unaddressable, and marked addressable again before they go back to
// the kernel. Without the sanitizer these do nothing.
void handOut(std::uint8_t* data, std::size_t size, std::size_t capacity) {
  ASAN_UNPOISON_MEMORY_REGION(data, size);
  ASAN_POISON_MEMORY_REGION(data + size, capacity - size);
}

void unmapBlock(const CachedBlock& block) {
  ASAN_UNPOISON_MEMORY_REGION(block.data, block.capacity);
  munmap(block.data, block.capacity);
}

// A fresh mapping of `capacity` bytes (a multiple of 2 MiB) on a 2 MiB
// boundary, or nullptr.
std::uint8_t* mapBlock(std::size_t capacity) {
  const std::size_t mapped = capacity + kHugePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  const std::size_t head = aligned - start;
  const std::size_t tail = mapped - head - capacity;
  if (head > 0) munmap(raw, head);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + capacity), tail);
  auto* block = reinterpret_cast<std::uint8_t*>(aligned);
  // Advice only: without huge pages the block works the same, more slowly.
  madvise(block, capacity, MADV_HUGEPAGE);
  return block;
}

// A kept block that holds `size` bytes without wasting more than half of
// itself, taken out of the cache; the smallest such one.
bool takeCached(std::size_t size, CachedBlock& out) {
  BlockCache& c = cache();
  const std::lock_guard lock(c.mutex);
  auto best = c.blocks.end();
  for (auto it = c.blocks.begin(); it != c.blocks.end(); ++it) {
    if (it->capacity < size || it->capacity / 2 > size) continue;
    if (best == c.blocks.end() || it->capacity < best->capacity) best = it;
  }
  if (best == c.blocks.end()) return false;
  out = *best;
  c.bytes -= best->capacity;
  c.blocks.erase(best);
  return true;
}

void keepOrUnmap(CachedBlock block) {
  std::vector<CachedBlock> unmap;
  {
    BlockCache& c = cache();
    const std::lock_guard lock(c.mutex);
    if (block.capacity <= kMaxCachedBytes) {
      ASAN_POISON_MEMORY_REGION(block.data, block.capacity);
      c.blocks.push_back(block);
      c.bytes += block.capacity;
    } else {
      unmap.push_back(block);
    }
    while (c.blocks.size() > kMaxCachedBlocks || c.bytes > kMaxCachedBytes) {
      unmap.push_back(c.blocks.front());
      c.bytes -= c.blocks.front().capacity;
      c.blocks.erase(c.blocks.begin());
    }
  }
  for (const CachedBlock& b : unmap) unmapBlock(b);
}

}  // namespace

PixelMemory::PixelMemory(std::size_t size) : size_(size) {
  if (size < kLargePixelBlock) {
    heap_ = withOutOfMemoryError([size] {
      return std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(size, 1));
    });
    data_ = heap_.get();
    return;
  }
  CachedBlock block{};
  if (takeCached(size, block)) {
    data_ = block.data;
    capacity_ = block.capacity;
    handOut(data_, size_, capacity_);
    return;
  }
  capacity_ = roundUpToHugePage(size);
  data_ = mapBlock(capacity_);
  if (data_ == nullptr) {
    // The kept blocks may be what stands in the way.
    releaseCache();
    data_ = mapBlock(capacity_);
  }
  if (data_ == nullptr) throw OutOfMemoryError();
  handOut(data_, size_, capacity_);
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : heap_(std::move(other.heap_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    release();
    heap_ = std::move(other.heap_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

PixelMemory::~PixelMemory() { release(); }

void PixelMemory::release() noexcept {
  if (capacity_ != 0) keepOrUnmap({data_, capacity_});
  heap_.reset();
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

std::size_t PixelMemory::cachedBlocks() {
  BlockCache& c = cache();
  const std::lock_guard lock(c.mutex);
  return c.blocks.size();
}

std::size_t PixelMemory::cachedBytes() {
  BlockCache& c = cache();
  const std::lock_guard lock(c.mutex);
  return c.bytes;
}

void PixelMemory::releaseCache() { trimCache(0); }

void PixelMemory::trimCache(std::size_t bytes) {
  std::vector<CachedBlock> unmap;
  {
    BlockCache& c = cache();
    const std::lock_guard lock(c.mutex);
    while (!c.blocks.empty() && c.bytes > bytes) {
      unmap.push_back(c.blocks.front());
      c.bytes -= c.blocks.front().capacity;
      c.blocks.erase(c.blocks.begin());
    }
  }
  for (const CachedBlock& b : unmap) unmapBlock(b);
}

}  // namespace pixmend
