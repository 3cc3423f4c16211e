// The number boxes' texts: the common values of their lists, numbers typed
// with and without units, and the text each value shows as.
#include "settings/number_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pixmend {
namespace {

// A plain number without units: 65535 is still read, 65536 is not.
const Setting& longEdge() { return setting(kShareSection, "ShareLongEdge"); }
// A size in bytes whose units are decimal, 1 KB being 1000 bytes, unlike the 1024 of the memory
// sizes.
const Setting& maxBytes() { return setting(kShareSection, "ShareMaxBytes"); }

TEST(NumberChoiceTest, ReadsTheListsAndWhatIsTyped) {
  struct Case {
    const Setting& row;
    const char* text;
    std::optional<int> value;
  };
  // An empty result means the text was refused and differs from 0, which the lists offer as a
  // word. Each word belongs to its own row, so なし is 0 for the bytes but refused for the edge. The
  // upper end for bytes is 2,000,000,000: "2000 MB" reads, "2001 MB" does not.
  const Case cases[] = {
      {longEdge(), "原寸", 0},
      {longEdge(), "0", 0},
      {longEdge(), "2048", 2048},
      {longEdge(), " 1500 ", 1500},
      {longEdge(), "65535", 65535},
      {longEdge(), "65536", std::nullopt},
      {longEdge(), "1500 KB", std::nullopt},
      {longEdge(), "15.5", std::nullopt},
      {longEdge(), "", std::nullopt},
      {longEdge(), "-5", std::nullopt},
      {longEdge(), "なし", std::nullopt},
      {maxBytes(), "なし", 0},
      {maxBytes(), "200 KB", 200'000},
      {maxBytes(), "1 MB", 1'000'000},
      {maxBytes(), "8 MB", 8'000'000},
      {maxBytes(), "300", 300'000},  // a bare number is in KB
      {maxBytes(), "300k", 300'000},
      {maxBytes(), "1.5mb", 1'500'000},
      {maxBytes(), "1.5 M", 1'500'000},
      {maxBytes(), "750 B", 750},
      {maxBytes(), "2000 MB", 2'000'000'000},
      {maxBytes(), "2001 MB", std::nullopt},
      {maxBytes(), "1 GB", std::nullopt},
      {maxBytes(), "1..5 MB", std::nullopt},
      {maxBytes(), ".5 MB", std::nullopt},
      {maxBytes(), "MB", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberChoiceOf(c.row, c.text), c.value) << c.row.key << " " << c.text;
  }
}

TEST(NumberChoiceTest, EveryValueShowsAsATextThatReadsBack) {
  struct Case {
    const Setting& row;
    int value;
    const char* text;
  };
  // The unit follows the digits as well as the size: 1,250,000 shows as 1.25 MB, but 1,234,567 as
  // 1234.567 KB.
  const Case cases[] = {
      {longEdge(), 0, "原寸"},
      {longEdge(), 1600, "1600"},
      {maxBytes(), 0, "なし"},
      {maxBytes(), 500'000, "500 KB"},
      {maxBytes(), 2'000'000, "2 MB"},
      {maxBytes(), 1'250'000, "1.25 MB"},
      {maxBytes(), 999'999, "999.999 KB"},
      {maxBytes(), 1'234'567, "1234.567 KB"},
      {maxBytes(), 640, "640 B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberChoiceText(c.row, c.value), c.text);
    // Reading must give back the exact value, so the text shown may not be rounded.
    EXPECT_EQ(numberChoiceOf(c.row, c.text), c.value) << c.text;
  }
  // The lists show their own values so.
  for (const Setting* row : {&longEdge(), &maxBytes()}) {
    // Walks the items of the rows themselves, so an entry added to a list is checked without a
    // change here.
    for (const std::string_view item : row->items) {
      const std::optional<int> value = numberChoiceOf(*row, item);
      // Stops the test before the lines below use an optional without a value.
      ASSERT_TRUE(value.has_value()) << item;
      EXPECT_EQ(numberChoiceText(*row, *value), item);
    }
  }
}

}  // namespace
}  // namespace pixmend
