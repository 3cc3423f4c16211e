#include "imageops/monochrome.h"

#include <array>

#include "core/alpha.h"
#include "imageops/error_feedback.h"

namespace pixmend {

void ConvertToHalfToneBW(DibImage& image) {
  constexpr std::array<RgbQuad, 2> kBlackWhite = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  DibImage result;
  result.reset(image.width(), image.height(), 1, kBlackWhite);
  // The rows start all 0 (black); white pixels set their bit.
  feedErrorsSerpentine(image, [&](int k, int x, int red, int green, int blue) {
    if (red + green + blue >= 384) {
      result.memoryRow(k)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      return ComponentErrors{static_cast<std::int16_t>(255 - red),
                             static_cast<std::int16_t>(255 - green),
                             static_cast<std::int16_t>(255 - blue)};
    }
    return ComponentErrors{static_cast<std::int16_t>(-red), static_cast<std::int16_t>(-green),
                           static_cast<std::int16_t>(-blue)};
  });
  image = std::move(result);
}

void convertToMonochrome(Bitmap& display, ColourValue background) {
  DibImage image;
  if (carriesAlpha(display)) {
    // Two colours leave no room for transparency: the picture is seen over
    // the background, so that is what is dithered.
    Bitmap flat = display;
    flattenOver(flat, background);
    image.assign(flat);
  } else {
    image.assign(display);
  }
  ConvertToHalfToneBW(image);
  Bitmap converted = image.toBitmap();
  converted.setMetadata(display.metadata());
  display.copyFrom(converted);
}

}  // namespace pixmend
