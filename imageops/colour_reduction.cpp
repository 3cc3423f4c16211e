#include "imageops/colour_reduction.h"

#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/reduce_through_jpeg.h"
#include "imageops/adaptive_palette.h"
#include "imageops/dib_image.h"
#include "imageops/half_tone.h"

namespace pixmend {

void reduceColours(Bitmap& display, int method) {
  switch (method) {
    case kReduceThroughJpeg: {
      if (display.pixelFormat() == PixelFormat::Format8Bit) return;
      try {
        display.copyFrom(reduceThroughJpeg(display));
      } catch (const JpegError&) {
        throw ColourReductionError();
      } catch (const OutOfMemoryError&) {
        throw ColourReductionError();
      }
      return;
    }
    case kReduceFixedPalette:
    case kReduceAdaptive: {
      DibImage image;
      image.assign(display);
      if (method == kReduceFixedPalette)
        ConvertToHalfTone(image);
      else
        ConvertTrueColorTo8BitRGBLow(image);
      Bitmap reduced = image.toBitmap();
      reduced.setMetadata(display.metadata());
      display.copyFrom(reduced);
      return;
    }
    default:
      return;
  }
}

}  // namespace pixmend
