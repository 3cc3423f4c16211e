// Resizes every frame of an animated GIF and writes it back, printing the
// written size: the figure bench/run-gif-anim-bench sets beside a peer's.
//
// Usage: gif_anim_bench IN.gif OUT.gif WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <vector>

#include "core/animation.h"
#include "formats/gif/gif_image.h"
#include "formats/load_dispatch.h"
#include "resample/resample_bitmap.h"

int main(int argc, char** argv) {
  using namespace pixmend;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s IN.gif OUT.gif WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  try {
    Bitmap picture;
    readImage(argv[1], picture);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    std::vector<AnimationFrame> frames;
    const int count = picture.isAnimated() ? picture.animation()->frameCount() : 1;
    for (int i = 0; i < count; ++i) {
      Bitmap frame = frameOf(picture, i);
      frame.setAnimation(nullptr);
      resampleBitmap(frame, 1, width, height);  // Mitchell, as the viewer's default
      const int delay = picture.isAnimated() ? picture.animation()->frames[i].delayMs : 0;
      frames.push_back({std::move(frame), delay});
    }
    const int loops = picture.isAnimated() ? picture.animation()->loopCount : 1;
    TGIFImage writer;
    writer.importBitmap(withAnimation(std::move(frames), loops));
    writer.writeFile(argv[2]);
    std::printf("%d frames, %ju bytes\n", count,
                static_cast<std::uintmax_t>(std::filesystem::file_size(argv[2])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
