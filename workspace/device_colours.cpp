/*
 * Converts pictures by copy: profileToTransform decides whether there is anything to do, and
 * convertToProfile then changes the local Bitmap in place.
 */
#include "workspace/device_colours.h"

#include "colour/colour_conversion.h"

namespace pixmend {

Bitmap inDeviceColours(const Bitmap& picture, const SharedProfile& device) {
  if (profileToTransform(picture) == nullptr) return picture;
  Bitmap converted = picture;
  convertToProfile(converted, device);
  return converted;
}

Bitmap inSrgbColours(const Bitmap& picture) {
  return inDeviceColours(picture, ColourProfile::srgb());
}

}  // namespace pixmend
