#pragma once

#include <cstdint>
#include <span>

namespace pixmend {

class TGIFImage;

// Reads a whole GIF file into the empty image: screen, global colour table
// and every frame with its extensions, decoding each frame's pixels. Damaged
// image data and stray blocks are tolerated with warnings; structural damage
// throws GIFException.
void readGif(std::span<const std::uint8_t> file, TGIFImage& image);
// Reads the screen and the frames up to the first with pixels, as readGif
// does, and nothing after it; true when another image follows it (the file
// is an animation).
bool readGifFirstFrame(std::span<const std::uint8_t> file, TGIFImage& image);

}  // namespace pixmend
