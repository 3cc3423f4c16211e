/*
 * Checks that checkPixelLimit throws OutOfMemoryError once width times height exceeds the limit
 * last given to setMaxPixels.
 */
#include "core/pixel_limit.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/error.h"

namespace pixmend {
namespace {

class PixelLimit : public ::testing::Test {
 protected:
  // The limit outlives a test, so it is put back for whichever test runs next.
  void TearDown() override { setMaxPixels(kDefaultMaxPixels); }
};

TEST_F(PixelLimit, TakesTheDefaultSquareAndRefusesOnePixelMore) {
  EXPECT_NO_THROW(checkPixelLimit(16384, 16384));
  EXPECT_THROW(checkPixelLimit(16384, 16385), OutOfMemoryError);
  EXPECT_THROW(checkPixelLimit(6727, 65351), OutOfMemoryError);
  // A negative width counts by its magnitude: 16385 x 16384 is over the limit.
  EXPECT_THROW(checkPixelLimit(-16385, 16384), OutOfMemoryError);
  // In wrapping 64-bit arithmetic this product would come out as 1 and pass.
  EXPECT_THROW(checkPixelLimit(INT64_MAX, INT64_MAX), OutOfMemoryError);
  EXPECT_NO_THROW(checkPixelLimit(0, INT64_MAX));
}

TEST_F(PixelLimit, FollowsTheLimitSet) {
  setMaxPixels(100);
  EXPECT_NO_THROW(checkPixelLimit(10, 10));
  EXPECT_THROW(checkPixelLimit(11, 10), OutOfMemoryError);
  setMaxPixels(std::uint64_t{1} << 40);
  // Exactly 2^40 pixels, which equals the limit and does not fit in 32 bits.
  EXPECT_NO_THROW(checkPixelLimit(1 << 20, 1 << 20));
}

}  // namespace
}  // namespace pixmend
