#pragma once

#include "colour/colour_profile.h"

namespace pixmend {

// The colour profile of the screen: the one the desktop publishes in the X11
// root window's _ICC_PROFILE property, read each time so that a profile
// changed while the program runs is followed. sRGB on another platform than
// X11 and when the property is missing, damaged, or not a profile of an RGB
// device that pictures can be converted to.
SharedProfile monitorProfile();

}  // namespace pixmend
