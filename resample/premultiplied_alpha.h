#pragma once

#include <cstdint>

namespace pixmend {

// The engines filter a picture with alpha in premultiplied form: colour
// weighted by its alpha, so that the hidden colour of a transparent pixel
// adds nothing to its neighbours. Colour is premultiplied into 8 bits, the
// precision the engines carry between their passes: round(c * a / 255). The
// loss lies where alpha is low, where a pixel barely shows; where alpha is
// 255 the colour is kept exactly. Back to straight colour is
// round(p * 255 / a), halves up, clamped to 255, and 0 where alpha is 0.
std::uint8_t premultipliedLevel(std::uint8_t level, std::uint8_t alpha);
std::uint8_t straightLevel(std::uint8_t premultiplied, std::uint8_t alpha);

// Premultiplies width blue, green, red, alpha pixels of in into out (which
// may be in).
void premultiplyRow(const std::uint8_t* in, int width, std::uint8_t* out);

// Turns width premultiplied blue, green, red, alpha pixels back into straight
// colour, in place.
void unpremultiplyRow(std::uint8_t* row, int width);

}  // namespace pixmend
