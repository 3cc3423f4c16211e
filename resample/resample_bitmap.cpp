#include "resample/resample_bitmap.h"

#include <new>

#include "resample/bilinear_resize.h"
#include "resample/filtered_resample.h"
#include "resample/filters.h"

namespace pixmend {

void resampleBitmap(Bitmap& bitmap, int mode, int width, int height) {
  Bitmap result;
  try {
    if (mode == 0) {
      result = bilinearResize(bitmap, width, height);
    } else {
      result = bitmap;
      result.setSize(width, height);
      if (mode >= 1 && mode < kResampleModeCount) {
        const FilterEntry& entry = filterEntry(mode);
        // The engine turns its source into 24-bit pixels (or the alpha
        // layout); it gets a copy so that a failure leaves the caller's
        // bitmap as it was.
        Bitmap source = bitmap;
        filteredResample(source, result, entry.filter, entry.support);
      }
    }
  } catch (const Error&) {
    throw ResampleError();
  } catch (const std::bad_alloc&) {
    throw ResampleError();
  }
  bitmap.copyFrom(result);
}

}  // namespace pixmend
