// The fast engines against the plain reference loops, byte for byte, on
// random images of odd sizes, for every SIMD target and thread count.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/thread_pool.h"
#include "hwy/targets.h"
#include "reference_resample.h"
#include "resample/bilinear_resize.h"
#include "resample/bilinear_resize_kernels.h"
#include "resample/filtered_resample.h"
#include "resample/filtered_resample_kernels.h"
#include "resample/filters.h"
#include "resample/resample_test_support.h"

namespace pixmend {
namespace {

using test::pixelBytes;
using test::randomBitmap;

struct SizeCase {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  int width;
  int height;
};

const SizeCase kSizes[] = {
    {"Reduction", 97, 61, 31, 23},
    {"StrongReduction", 211, 67, 9, 5},
    {"Enlargement", 13, 9, 53, 35},
    {"SameSize", 41, 27, 41, 27},
    {"WiderAndShorter", 23, 59, 71, 19},
    {"NarrowerAndTaller", 67, 11, 17, 45},
    {"OneColumnSource", 1, 17, 7, 5},
    {"OnePixelSource", 1, 1, 5, 3},
    {"TwoPixelsToNine", 2, 2, 9, 9},
    {"ToOneColumn", 37, 21, 1, 21},
    {"ToOneRow", 37, 21, 37, 1},
    {"ToTwoAndThree", 45, 39, 2, 3},
    {"WideRowVectorTails", 301, 19, 157, 23},
};

// Runs body once per compiled SIMD target the processor has.
template <class Body>
void forEachTarget(Body body) {
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    body(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
}

class ThreadCount {
 public:
  explicit ThreadCount(int count) : previous_(ThreadPool::shared().threadCount()) {
    ThreadPool::shared().setThreadCount(count);
  }
  ~ThreadCount() { ThreadPool::shared().setThreadCount(previous_); }

 private:
  int previous_;
};

using SourceMaker = Bitmap (*)(int width, int height, std::uint32_t seed);

void expectFilteredMatchesReference(SourceMaker makeSource, std::uint32_t seed) {
  for (const SizeCase& size : kSizes) {
    for (int entry = 1; entry <= kFilterCount; ++entry) {
      const FilterEntry& e = filterEntry(entry);
      Bitmap source = makeSource(size.sourceWidth, size.sourceHeight, seed++);
      Bitmap expected = randomBitmap(size.width, size.height, 0);
      Bitmap referenceSource = source;
      test::referenceFilteredResample(referenceSource, expected, e.filter, e.support);
      forEachTarget([&](const char* target) {
        for (int threads : {1, 3}) {
          const ThreadCount use(threads);
          Bitmap fastSource = source;
          Bitmap actual = randomBitmap(size.width, size.height, 99);
          filteredResample(fastSource, actual, e.filter, e.support);
          ASSERT_EQ(actual.pixelFormat(), expected.pixelFormat()) << size.name;
          ASSERT_EQ(pixelBytes(actual), pixelBytes(expected))
              << size.name << ", filter entry " << entry << ", " << target << ", " << threads
              << " threads";
        }
      });
    }
  }
}

void expectBilinearMatchesReference(SourceMaker makeSource, std::uint32_t seed) {
  for (const SizeCase& size : kSizes) {
    const Bitmap source = makeSource(size.sourceWidth, size.sourceHeight, seed++);
    const Bitmap expected = test::referenceBilinearResize(source, size.width, size.height);
    forEachTarget([&](const char* target) {
      for (int threads : {1, 2}) {
        const ThreadCount use(threads);
        const Bitmap actual = bilinearResize(source, size.width, size.height);
        ASSERT_EQ(actual.pixelFormat(), expected.pixelFormat()) << size.name;
        ASSERT_EQ(pixelBytes(actual), pixelBytes(expected))
            << size.name << ", " << target << ", " << threads << " threads";
      }
    });
  }
}

TEST(ResampleExactnessTest, FilteredMatchesReferenceForEveryFilterSizeAndTarget) {
  expectFilteredMatchesReference(randomBitmap, 1);
}

TEST(ResampleExactnessTest, BilinearMatchesReference) {
  expectBilinearMatchesReference(randomBitmap, 500);
}

// Pictures with alpha take their own path through both engines: premultiplied
// colour in four channels, divided back at the end.
TEST(ResampleExactnessTest, FilteredWithAlphaMatchesReferenceForEveryFilterSizeAndTarget) {
  expectFilteredMatchesReference(test::randomRgbaBitmap, 1000);
}

TEST(ResampleExactnessTest, BilinearWithAlphaMatchesReference) {
  expectBilinearMatchesReference(test::randomRgbaBitmap, 1500);
}

TEST(ResampleExactnessTest, BilinearWithAlphaMatchesReferenceWhereOpaqueIsBelow255) {
  // Enlarged some thousand times, the area average takes an opaque pixel to
  // 254 or less: its colour is divided back by that level.
  const Bitmap source = test::randomRgbaBitmap(3, 2, 77);
  const Bitmap expected = test::referenceBilinearResize(source, 9000, 5);
  forEachTarget([&](const char* target) {
    const Bitmap actual = bilinearResize(source, 9000, 5);
    ASSERT_EQ(pixelBytes(actual), pixelBytes(expected)) << target;
  });
  const Bitmap white = test::referenceBilinearResize(test::whiteBitmap(3, 2), 9000, 5);
  EXPECT_LT(test::blueLevels(white)[4500], 255);
}

TEST(ResampleExactnessTest, TargetsReallyChange) {
  // The comparisons above only mean something if each target runs its own lanes.
  std::vector<std::size_t> rows;
  forEachTarget([&](const char*) { rows.push_back(resample_kernels::blockRows()); });
  if (hwy::SupportedAndGeneratedTargets().size() > 1) {
    EXPECT_NE(rows.front(), rows.back());
  }
}

TEST(ResampleExactnessTest, ProductsAndSumsAreRoundedSeparately) {
  // a * b = 1 + 2^-11 + 2^-24 exactly: rounded to float it loses 2^-24, so
  // the separate sum is 0 while a fused one would give 2^-24.
  const float a = 1.0f + 0x1p-12f;
  const float c = -(1.0f + 0x1p-11f);
  std::vector<float> as(37, a);
  std::vector<float> cs(37, c);
  std::vector<float> out(37, 1.0f);
  forEachTarget([&](const char* target) {
    resample_kernels::multiplyThenAdd(as.data(), as.data(), cs.data(), out.data(), out.size());
    for (float v : out) ASSERT_EQ(v, 0.0f) << target;
  });
  // The same in double precision for the area average: 2^-53 is lost.
  const double ad = 1.0 + 0x1p-27;
  const double cd = -(1.0 + 0x1p-26);
  std::vector<double> asd(37, ad);
  std::vector<double> csd(37, cd);
  std::vector<double> outd(37, 1.0);
  forEachTarget([&](const char* target) {
    bilinear_kernels::multiplyThenAdd(asd.data(), asd.data(), csd.data(), outd.data(), outd.size());
    for (double v : outd) ASSERT_EQ(v, 0.0) << target;
  });
}

}  // namespace
}  // namespace pixmend
