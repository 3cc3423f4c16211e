/*
 * Checks the tap lists of AxisTaps against those of the plain tapLists, for every filter entry and
 * a range of axis lengths. Each axis is built once without a pool and once with one, and both
 * results must agree with the same expected lists.
 */
#include "resample/tap_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/thread_pool.h"
#include "reference_resample.h"

namespace pixmend {
namespace {

// Lists compared bit for bit with the plain ones, built on one thread and on
// a pool, for axes of one piece, of several pieces with a short last one,
// and the extremes.
TEST(TapListTest, ListsMatchThePlainOnesOnAnyNumberOfThreads) {
  struct Axis {
    int sourceExtent;
    int destinationExtent;
  };
  // The pairs with an extent of 1 reach the special scales in tapLists; {9, 5} has the exact scale
  // 0.5 and {64, 64} the scale 1, where the filter is not stretched.
  const Axis axes[] = {{9, 5},   {1000, 299}, {299, 1000}, {6000, 1500}, {1, 700},
                       {700, 1}, {3, 200},    {200, 2},    {64, 64},     {65, 129}};
  ThreadPool pool(3);
  for (int entry = 1; entry <= kFilterCount; ++entry) {
    const FilterEntry& filter = filterEntry(entry);
    for (const Axis& axis : axes) {
      const auto expected =
          test::tapLists(axis.sourceExtent, axis.destinationExtent, filter.filter, filter.support);
      const AxisTaps alone(axis.sourceExtent, axis.destinationExtent, filter);
      const AxisTaps pooled(axis.sourceExtent, axis.destinationExtent, filter, &pool);
      for (const AxisTaps* taps : {&alone, &pooled}) {
        SCOPED_TRACE(testing::Message()
                     << "entry " << entry << ", " << axis.sourceExtent << " -> "
                     << axis.destinationExtent << (taps == &pooled ? ", pool" : ""));
        ASSERT_EQ(taps->size(), axis.destinationExtent);
        int longest = 0;
        for (int i = 0; i < taps->size(); ++i) {
          const auto list = taps->list(i);
          const auto& want = expected[static_cast<std::size_t>(i)];
          // The lengths must agree before the loop below may index both lists.
          ASSERT_EQ(list.size(), want.size()) << "pixel " << i;
          for (std::size_t k = 0; k < list.size(); ++k) {
            ASSERT_EQ(list[k].index, want[k].index) << "pixel " << i << " tap " << k;
            // Comparing bits also tells 0 from -0, which compare equal as floats.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(list[k].weight),
                      std::bit_cast<std::uint32_t>(want[k].weight))
                << "pixel " << i << " tap " << k;
          }
          longest = std::max(longest, static_cast<int>(list.size()));
        }
        EXPECT_EQ(taps->maxCount(), longest);
        // The offset after the last list equals the number of taps stored.
        EXPECT_EQ(taps->taps().size(), static_cast<std::size_t>(taps->first(taps->size())));
      }
    }
  }
}

}  // namespace
}  // namespace pixmend
