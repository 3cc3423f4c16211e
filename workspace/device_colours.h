#pragma once

#include "colour/colour_profile.h"
#include "core/bitmap.h"

namespace pixmend {

// What leaves the program for a person's eyes (the screen, the clipboard,
// the printer) is in the colours of that device, while a document keeps its
// pixels in its file's colour space: the picture in the colours of a device
// whose profile is `device`. A picture in a profile of its own comes back as
// a converted copy; one that shows as it is (untagged, or sRGB) comes back
// as it is, sharing its pixels, with nothing transformed or copied.
Bitmap inDeviceColours(const Bitmap& picture, const SharedProfile& device);

// inDeviceColours for sRGB, what the clipboard and the printer take.
Bitmap inSrgbColours(const Bitmap& picture);

}  // namespace pixmend
