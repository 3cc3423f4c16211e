/*
 * Checks that a default-constructed Bitmap is empty.
 */
#include <gtest/gtest.h>
#include "core/bitmap.h"
TEST(Smoke, Empty) { EXPECT_TRUE(pixmend::Bitmap().isEmpty()); }
