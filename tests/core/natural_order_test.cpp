/*
 * Checks an ordering of file names in which digit runs compare by value and letter case matters
 * only between otherwise equal names. One test sorts a mixed list, the other calls the comparison
 * directly.
 */
#include "core/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixmend {
namespace {

TEST(NaturalOrder, SortsNamesTheWayAFileManagerShowsThem) {
  std::vector<std::string> paths = {
      "/d/img10.png", "/d/IMG1.png", "/d/img2.png", "/d/b.jpg", "/d/A.bmp", "/d/a.bmp",
      "/d/img02.png", "/d/x100y2",   "/d/x100y10",  "/d/x99",   "/d/img",   "/d/img2.PNG",
  };
  // Near-equal names still get a fixed order: "A.bmp" before "a.bmp", "img02.png" before
  // "img2.png".
  sortByNaturalName(paths);
  const std::vector<std::string> expected = {
      "/d/A.bmp",    "/d/a.bmp",    "/d/b.jpg",     "/d/img", "/d/IMG1.png", "/d/img02.png",
      "/d/img2.PNG", "/d/img2.png", "/d/img10.png", "/d/x99", "/d/x100y2",   "/d/x100y10",
  };
  EXPECT_EQ(paths, expected);
}

TEST(NaturalOrder, ComparesDigitRunsLongerThanAnyIntegerAsNumbers) {
  const std::string big = "n" + std::string(30, '9');
  // The numbers are 10^30 - 1 and 10^30, one apart and far beyond 64 bits.
  const std::string bigger = "n1" + std::string(30, '0');
  EXPECT_TRUE(naturalNameLess(big, bigger));
  EXPECT_FALSE(naturalNameLess(bigger, big));
  // A name must not be less than itself, as sorting needs a strict ordering.
  EXPECT_FALSE(naturalNameLess("same", "same"));
}

}  // namespace
}  // namespace pixmend
