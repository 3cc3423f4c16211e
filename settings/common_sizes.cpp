/*
 * Matches both extents exactly and in order: 1024x768 gives 2, 768x1024 gives -1.
 */
#include "settings/common_sizes.h"

namespace pixmend {

int commonSizeIndex(int width, int height) {
  for (int i = 0; i < kCommonSizeCount; ++i) {
    if (kCommonSizes[i].width == width && kCommonSizes[i].height == height) return i;
  }
  return -1;
}

}  // namespace pixmend
