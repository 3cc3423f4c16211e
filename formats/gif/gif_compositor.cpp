/*
 * Plays a read GIF on one canvas in memory and copies that canvas after each drawn frame, so
 * frames that cover only a part of the screen become full pictures. For each frame with pixels the
 * order matters: save the canvas if the disposal will need it back, draw, copy, then dispose, so a
 * disposal shows only in the pictures that follow. The copies stay 32-bit until all frames are
 * done, because only then is it known whether the animation can do without alpha.
 */
#include "formats/gif/gif_compositor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/animation.h"

namespace pixmend {

namespace {

// A canvas of blue, green, red, alpha quadruples.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  std::uint8_t* at(int x, int y) {
    return bgra.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                             4;
  }
};

// The part of a frame's rectangle that lies on the screen.
struct Clip {
  // In screen coordinates, with right and bottom exclusive.
  int left, top, right, bottom;
};

// Clamping left and top as well keeps the clip from turning negative: on a screen 100 wide, a
// frame at left 120 with width 10 gives left 100 and right 100, an empty range that draws and
// clears nothing.
Clip clipOf(const TGIFSubImage& frame, const Screen& screen) {
  const GifImageDescriptor& d = frame.descriptor;
  return {std::min<int>(d.left, screen.width), std::min<int>(d.top, screen.height),
          std::min(d.left + d.width, screen.width), std::min(d.top + d.height, screen.height)};
}

void draw(const TGIFSubImage& frame, const TGIFHeader& header, Screen& screen) {
  const TGIFColorMap& map = frame.activeColorMap(header);
  if (map.colourCount() == 0) throw GIFException(kGifNoColorTable);
  const bool transparent = frame.transparent();
  // Pixel indices run from 0 to 255, so -1 matches none of them and every pixel is drawn.
  const int clearIndex = transparent ? frame.graphicControl()->transparentIndex : -1;
  const Clip clip = clipOf(frame, screen);
  for (int y = clip.top; y < clip.bottom; ++y) {
    // Taking off descriptor.left lets the loop below index by screen column: for a frame at left
    // 5, in[5] is the first pixel of its row.
    const std::uint8_t* in = frame.pixels().data() +
                             static_cast<std::size_t>(y - frame.descriptor.top) * frame.width() -
                             frame.descriptor.left;
    for (int x = clip.left; x < clip.right; ++x) {
      const int index = in[x];
      if (index == clearIndex) continue;
      std::uint8_t* out = screen.at(x, y);
      // Indices past the table read as black, as in a still.
      const PaletteEntry colour = index < map.colourCount() ? map[index] : PaletteEntry{0, 0, 0};
      out[0] = colour.blue;
      out[1] = colour.green;
      out[2] = colour.red;
      out[3] = 255;
    }
  }
}

// Zeroes all four bytes of a pixel, so a cleared pixel has alpha 0 and is found by the search for
// transparency if the next frame leaves it uncovered.
void clearRectangle(const TGIFSubImage& frame, Screen& screen) {
  const Clip clip = clipOf(frame, screen);
  for (int y = clip.top; y < clip.bottom; ++y)
    std::fill(screen.at(clip.left, y), screen.at(clip.left, y) + 4 * (clip.right - clip.left), 0);
}

Bitmap pictureOf(const Screen& screen) {
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format32BitAlpha);
  picture.setSizeForOverwrite(screen.width, screen.height);
  const std::size_t rowBytes = static_cast<std::size_t>(screen.width) * 4;
  for (int y = 0; y < screen.height; ++y)
    std::memcpy(picture.row(y), screen.bgra.data() + static_cast<std::size_t>(y) * rowBytes,
                rowBytes);
  return picture;
}

// Meant for pictures whose alpha is 255 throughout: the fourth byte is dropped, not blended.
Bitmap withoutAlpha(const Bitmap& picture) {
  Bitmap opaque;
  opaque.setPixelFormat(PixelFormat::Format24Bit);
  opaque.setSizeForOverwrite(picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* in = picture.row(y);
    std::uint8_t* out = opaque.row(y);
    for (int x = 0; x < picture.width(); ++x, in += 4, out += 3) std::memcpy(out, in, 3);
  }
  return opaque;
}

// The first loop extension in file order that carries a count wins; one with only a buffer size is
// passed over. Frames without pixels are searched too, as the extension may hang on one of them. A
// stored 3 gives 4 plays.
int loopCountOf(const TGIFImage& image) {
  for (const auto& frame : image.frames())
    for (const auto& extension : frame->extensions) {
      const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension.get());
      if (loop == nullptr || !loop->hasLoops) continue;
      return loop->loops == 0 ? 0 : loop->loops + 1;
    }
  return 1;
}

}  // namespace

int gifImageFrameCount(const TGIFImage& image) {
  return static_cast<int>(std::count_if(image.frames().begin(), image.frames().end(),
                                        [](const auto& frame) { return frame->hasImage(); }));
}

Bitmap compositeGifAnimation(const TGIFImage& image) {
  std::vector<const TGIFSubImage*> frames;
  for (const auto& frame : image.frames())
    if (frame->hasImage()) frames.push_back(frame.get());
  // Also guards frames.front() below.
  if (frames.empty()) return {};

  Screen screen;
  screen.width = image.header().screenWidth;
  screen.height = image.header().screenHeight;
  // A screen of no size takes the first frame's.
  if (screen.width == 0 || screen.height == 0) {
    screen.width = frames.front()->width();
    screen.height = frames.front()->height();
  }
  // The reader held the frames' canvases together to the pixel limit.
  screen.bgra.assign(static_cast<std::size_t>(screen.width) * screen.height * 4, 0);

  std::vector<AnimationFrame> animation;
  bool alpha = false;
  for (const TGIFSubImage* frame : frames) {
    const TGIFGraphicControlExtension* control = frame->graphicControl();
    const int disposal = control != nullptr ? control->disposal() : 0;
    std::vector<std::uint8_t> before;
    // Must be saved before draw() changes the canvas. The copy is made just for this disposal, as
    // it costs a whole screen.
    if (disposal == TGIFGraphicControlExtension::kDisposalRestore) before = screen.bgra;
    draw(*frame, image.header(), screen);
    // Looks at the canvas as shown, before the disposal: a last frame that clears itself
    // afterwards doesn't make the animation transparent. Once one such pixel is found, later
    // frames aren't searched.
    for (std::size_t i = 3; i < screen.bgra.size() && !alpha; i += 4) alpha = screen.bgra[i] != 255;
    // A delay of 7 hundredths becomes 70 ms; without a control extension it is 0.
    animation.push_back({pictureOf(screen), control != nullptr ? control->delay * 10 : 0});
    if (disposal == TGIFGraphicControlExtension::kDisposalClear) clearRectangle(*frame, screen);
    if (disposal == TGIFGraphicControlExtension::kDisposalRestore) screen.bgra = std::move(before);
  }
  if (!alpha)
    for (AnimationFrame& frame : animation) frame.picture = withoutAlpha(frame.picture);
  return withAnimation(std::move(animation), loopCountOf(image));
}

}  // namespace pixmend
