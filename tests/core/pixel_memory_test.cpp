/*
 * Checks where pixel memory comes from and where it goes when freed. Large blocks are aligned to 2
 * MiB and kept in a shared cache for reuse, while small ones use the heap. The tests follow this
 * through the cache's block and byte counts and by comparing addresses. The cache is static state,
 * so the fixture empties it around each test.
 */
#include "core/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pixmend {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

class PixelMemoryTest : public ::testing::Test {
 protected:
  // Blocks left by an earlier test would change the counts and could be handed out in place of
  // fresh ones.
  void SetUp() override { PixelMemory::releaseCache(); }
  void TearDown() override { PixelMemory::releaseCache(); }
};

TEST_F(PixelMemoryTest, LargeBlocksLieOnHugePageBoundariesAndHoldWhatIsWritten) {
  PixelMemory block(PixelMemory::kLargePixelBlock + 12345);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(block.size(), PixelMemory::kLargePixelBlock + 12345);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (2 * kMiB), 0u);
  std::memset(block.data(), 0x5A, block.size());
  EXPECT_EQ(block.data()[0], 0x5A);
  EXPECT_EQ(block.data()[block.size() - 1], 0x5A);
}

TEST_F(PixelMemoryTest, AFreedLargeBlockServesTheNextOneOfAboutItsSize) {
  std::uint8_t* first = nullptr;
  {
    // The inner scope frees the block, which moves it into the cache.
    PixelMemory block(72 * kMiB);
    first = block.data();
  }
  EXPECT_EQ(PixelMemory::cachedBlocks(), 1u);
  EXPECT_EQ(PixelMemory::cachedBytes(), 72 * kMiB);
  // Too small to take a block twice its size: a fresh one.
  PixelMemory small(8 * kMiB);
  EXPECT_NE(small.data(), first);
  EXPECT_EQ(PixelMemory::cachedBlocks(), 1u);
  // 70 MiB fits closely in the cached 72 MiB block, so that block is handed out again and leaves
  // the cache.
  PixelMemory similar(70 * kMiB);
  EXPECT_EQ(similar.data(), first);
  EXPECT_EQ(PixelMemory::cachedBlocks(), 0u);
}

TEST_F(PixelMemoryTest, TheCacheKeepsFewBlocksAndBoundedBytes) {
  {
    // All the blocks must be alive together; freed one at a time, each could serve the next and
    // only one would reach the cache.
    std::vector<PixelMemory> blocks;
    for (int i = 0; i < 6; ++i) blocks.emplace_back(10 * kMiB);
  }
  // Six blocks are freed but four stay: with only 40 MiB held, it is the count that limits here.
  EXPECT_EQ(PixelMemory::cachedBlocks(), 4u);
  EXPECT_EQ(PixelMemory::cachedBytes(), 40 * kMiB);
  PixelMemory::releaseCache();
  {
    std::vector<PixelMemory> blocks;
    for (int i = 0; i < 4; ++i) blocks.emplace_back(100 * kMiB);
  }
  // Four blocks would be within the count, but 400 MiB is over the byte bound, so three stay.
  EXPECT_EQ(PixelMemory::cachedBlocks(), 3u);
  EXPECT_EQ(PixelMemory::cachedBytes(), 300 * kMiB);
  { PixelMemory huge(500 * kMiB); }
  // A block too large for the cache is not kept, and it does not push out those already there.
  EXPECT_EQ(PixelMemory::cachedBytes(), 300 * kMiB);
  PixelMemory::releaseCache();
  EXPECT_EQ(PixelMemory::cachedBlocks(), 0u);
  EXPECT_EQ(PixelMemory::cachedBytes(), 0u);
}

TEST_F(PixelMemoryTest, SmallBlocksComeFromTheHeapAndMovesHandOverOwnership) {
  PixelMemory small(100);
  ASSERT_NE(small.data(), nullptr);
  std::uint8_t* data = small.data();
  PixelMemory moved(std::move(small));
  EXPECT_EQ(moved.data(), data);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(small.data(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from is empty
  PixelMemory large(PixelMemory::kLargePixelBlock);
  std::uint8_t* largeData = large.data();
  // Assignment releases the 100-byte block that moved held and takes over the large one, which
  // stays in use and so is not cached.
  moved = std::move(large);
  EXPECT_EQ(moved.data(), largeData);
  EXPECT_EQ(PixelMemory::cachedBlocks(), 0u);  // the heap block went back to the heap
}

}  // namespace
}  // namespace pixmend
