#pragma once

#include "settings/common_sizes.h"

namespace pixmend {

// Rounds to the nearest integer, halves to the even neighbour; values beyond
// int (and NaN, to the lowest) are clamped.
int roundHalfEven(double value);

}  // namespace pixmend
