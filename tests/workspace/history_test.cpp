/*
 * Checks a newest-first list of pictures: how additions trim it, how picks are accepted or
 * ignored, and how entries follow or lose the original they came from. Pictures of distinct widths
 * stand for the entries, so a list of widths shows at once what survived and in what order. The
 * last test gives its entries sources in two documents, turns one original under them and then
 * lets go of one document's originals.
 */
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
  // Widths 1 and 2 drop off the old end as 4 and 5 arrive. Captions follow the present index, not
  // the time of addition, so they shift along with the entries.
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
  // Width 101 takes index 0 and moves 91 to index 10, where it is removed. Index 9 then holds 92
  // and index 10 holds 90.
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
  // A selection of -1 means there is nothing to select; the refused image must not move it to 0.
  EXPECT_EQ(history.selected(), -1);
  history.add(numbered(1), 5);
  history.add(numbered(2), 5);
  history.select(1);
  EXPECT_EQ(history.selected(), 1);
  EXPECT_EQ(history.image().width(), 1);
  // An index past the end leaves the earlier pick in place instead of clearing or clamping it.
  history.select(7);
  EXPECT_EQ(history.selected(), 1);
}

TEST(History, EntriesAreIndependentOfTheImageTheyCameFrom) {
  History history;
  Bitmap display = test::makeBitmap(PixelFormat::Format24Bit, 1, 1, {0x0000FF});
  history.add(display, 5);
  // If the entry shared writable pixels with the display, this later write would show up in
  // history.
  display.row(0)[0] = 0x12;
  EXPECT_EQ(history.entry(0).image.picture().pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(history.image().pixel(0, 0), 0x0000FFu);
}

TEST(History, ATurnRepointsTheEntriesThatKeptTheOriginalAndClosingLetsGo) {
  const KeptPicture before(numbered(4));
  const KeptPicture turned(numbered(5));
  const KeptPicture older(numbered(6));
  History history;
  history.add(numbered(1), 10, {7, older, 0});
  history.add(numbered(2), 10, {7, before, -1});  // kept as three turns right
  history.add(numbered(3), 10, {7, before, 0});
  history.add(numbered(9), 10, {8, before, 0});  // another document, the same picture
  // Turning the original one quarter right takes one from the turns an entry still needs, modulo
  // four: 0 becomes 3, and -1 becomes 2. The entry with another original and the one of document 8
  // stay as they were.
  history.originalTurned(7, before, turned, 1);
  const struct {
    DocumentId document;
    const KeptPicture* original;
    int quarterTurns;
  } expected[] = {{8, &before, 0}, {7, &turned, 3}, {7, &turned, 2}, {7, &older, 0}};
  for (int i = 0; i < history.count(); ++i) {
    const EntrySource& source = history.entry(i).source;
    EXPECT_EQ(source.document, expected[i].document) << i;
    EXPECT_TRUE(source.original.sameAs(*expected[i].original)) << i;
    EXPECT_EQ(source.quarterTurns, expected[i].quarterTurns) << i;
  }

  history.forgetOriginals(7);
  EXPECT_EQ(widths(history), (std::vector<int>{9, 3, 2, 1}));
  EXPECT_TRUE(history.entry(0).source.original.sameAs(before));
  for (int i = 1; i < history.count(); ++i) {
    EXPECT_TRUE(history.entry(i).source.original.isEmpty()) << i;
    EXPECT_EQ(history.entry(i).source.document, kNoDocument) << i;
  }
}

}  // namespace
}  // namespace pixmend
