#include "workspace/history.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace pixmend {
namespace {

// A distinct 1-pixel-high image per number: its width tells entries apart.
Bitmap numbered(int n) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(n, 1);
  return bitmap;
}

std::vector<int> widths(const History& history) {
  std::vector<int> result;
  for (int i = 0; i < history.count(); ++i) result.push_back(history.entry(i).image.width());
  return result;
}

TEST(History, KeepsTheNewestEntriesUpToTheLimitWithCountingCaptions) {
  History history;
  for (int n = 1; n <= 5; ++n) history.add(numbered(n), 3);
  EXPECT_EQ(widths(history), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(history.entry(0).caption, "最新");
  EXPECT_EQ(history.entry(1).caption, "1個前");
  EXPECT_EQ(history.entry(2).caption, "2個前");
  EXPECT_EQ(history.selected(), 0);
  EXPECT_EQ(history.image().width(), 5);
}

TEST(History, LoweringTheLimitRemovesOnlyOneEntryPerAddition) {
  History history;
  for (int n = 1; n <= 100; ++n) history.add(numbered(n), 100);
  ASSERT_EQ(history.count(), 100);
  history.add(numbered(101), 10);
  // The entry at index 10 went, nothing else: the list stays at 100.
  EXPECT_EQ(history.count(), 100);
  EXPECT_EQ(history.entry(9).image.width(), 92);
  EXPECT_EQ(history.entry(10).image.width(), 90);
  EXPECT_EQ(history.entry(99).caption, "99個前");
  history.add(numbered(102), 10);
  EXPECT_EQ(history.count(), 100);
  EXPECT_EQ(history.entry(9).image.width(), 93);
  EXPECT_EQ(history.entry(10).image.width(), 90);  // 92, then at index 10, went
  EXPECT_EQ(history.entry(11).image.width(), 89);
}

TEST(History, IgnoresEmptyImagesAndBadPicks) {
  History history;
  history.add(Bitmap(), 5);
  EXPECT_EQ(history.count(), 0);
  EXPECT_EQ(history.selected(), -1);
  history.add(numbered(1), 5);
  history.add(numbered(2), 5);
  history.select(1);
  EXPECT_EQ(history.selected(), 1);
  EXPECT_EQ(history.image().width(), 1);
  history.select(7);
  EXPECT_EQ(history.selected(), 1);
}

TEST(History, EntriesAreIndependentOfTheImageTheyCameFrom) {
  History history;
  Bitmap display = test::makeBitmap(PixelFormat::Format24Bit, 1, 1, {0x0000FF});
  history.add(display, 5);
  display.row(0)[0] = 0x12;
  EXPECT_EQ(history.entry(0).image.pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(history.image().pixel(0, 0), 0x0000FFu);
}

}  // namespace
}  // namespace pixmend
