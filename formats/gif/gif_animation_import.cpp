#include "formats/gif/gif_animation_import.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/pixel_rows.h"
#include "formats/gif/gif_encoder.h"

namespace pixmend {

namespace {

constexpr int kMaxGifSize = 65535;
constexpr int kDisposalKeep = 1;
constexpr int kDisposalClear = 2;

// A shown pixel: 0xFFRRGGBB, or 0 for transparent.
using Shown = std::uint32_t;
constexpr Shown kClear = 0;

struct Rectangle {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive

  bool isEmpty() const { return right <= left || bottom <= top; }
  void include(int x, int y) {
    if (isEmpty()) {
      *this = {x, y, x + 1, y + 1};
      return;
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
  void include(const Rectangle& other) {
    if (other.isEmpty()) return;
    include(other.left, other.top);
    include(other.right - 1, other.bottom - 1);
  }
};

// The canvas as one frame shows it, each pixel as Shown.
struct ShownCanvas {
  int width = 0;
  int height = 0;
  std::vector<Shown> pixels;

  Shown at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

std::uint8_t cubeLevel(std::uint8_t c) { return static_cast<std::uint8_t>((c + 3) / 51 * 51); }

// The frame as it will show once written: its own colours when a palette
// holds them, else each colour taken to the cube.
ShownCanvas shownFrame(const Bitmap& picture) {
  ShownCanvas canvas{picture.width(), picture.height(), {}};
  canvas.pixels.resize(static_cast<std::size_t>(canvas.width) * canvas.height);
  const RowLayout layout = RowLayout::of(picture);
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(canvas.width) * 4);
  std::unordered_set<Shown> colours;
  for (int y = 0; y < canvas.height; ++y) {
    decodeRowWithAlpha(picture.row(y), canvas.width, layout, bgra.data());
    Shown* out = canvas.pixels.data() + static_cast<std::size_t>(y) * canvas.width;
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t* in = &bgra[static_cast<std::size_t>(x) * 4];
      out[x] = in[3] < 128 ? kClear : 0xFF000000u | Shown{in[2]} << 16 | Shown{in[1]} << 8 | in[0];
      if (colours.size() <= TGIFColorMap::kMaxColours) colours.insert(out[x]);
    }
  }
  if (colours.size() <= TGIFColorMap::kMaxColours) return canvas;
  for (Shown& p : canvas.pixels) {
    if (p == kClear) continue;
    p = 0xFF000000u | Shown{cubeLevel(static_cast<std::uint8_t>(p >> 16))} << 16 |
        Shown{cubeLevel(static_cast<std::uint8_t>(p >> 8))} << 8 |
        cubeLevel(static_cast<std::uint8_t>(p));
  }
  return canvas;
}

// Where frame `next` differs from `before`.
Rectangle changed(const ShownCanvas& before, const ShownCanvas& next) {
  Rectangle area;
  for (int y = 0; y < next.height; ++y)
    for (int x = 0; x < next.width; ++x)
      if (before.at(x, y) != next.at(x, y)) area.include(x, y);
  return area;
}

// What shows after `frame` is cleared from `area`.
ShownCanvas cleared(ShownCanvas frame, const Rectangle& area) {
  for (int y = area.top; y < area.bottom; ++y)
    std::fill_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width + area.left,
                area.right - area.left, kClear);
  return frame;
}

struct FramePlan {
  Rectangle area;
  int disposal = kDisposalKeep;
};

// One frame's rectangle as indices into its own colour table.
struct CodedFrame {
  std::vector<PaletteEntry> colours;
  std::vector<std::uint8_t> indices;
  int clearIndex = -1;
};

// The rectangle of `frame` over `before`; with keepUnchanged, pixels equal
// to what is under them become transparent. Empty colours when more than
// 256 entries would be needed. A frame with transparent pixels anywhere
// declares a transparent index even when its rectangle has none: some
// readers clear a frame disposed of with 2 to the background colour unless
// the next frame has one.
CodedFrame code(const ShownCanvas& frame, const ShownCanvas& before, const Rectangle& area,
                bool keepUnchanged) {
  CodedFrame coded;
  std::unordered_map<Shown, std::uint8_t> indexOf;
  if (std::find(frame.pixels.begin(), frame.pixels.end(), kClear) != frame.pixels.end()) {
    indexOf.emplace(kClear, 0);
    coded.clearIndex = 0;
    coded.colours.push_back({0, 0, 0});
  }
  bool tooMany = false;
  for (int y = area.top; y < area.bottom && !tooMany; ++y)
    for (int x = area.left; x < area.right; ++x) {
      Shown p = frame.at(x, y);
      if (keepUnchanged && p == before.at(x, y)) p = kClear;
      auto [entry, added] = indexOf.try_emplace(p, static_cast<std::uint8_t>(indexOf.size()));
      if (added) {
        if (indexOf.size() > TGIFColorMap::kMaxColours) {
          tooMany = true;
          break;
        }
        if (p == kClear) {
          coded.clearIndex = entry->second;
          coded.colours.push_back({0, 0, 0});
        } else {
          coded.colours.push_back({static_cast<std::uint8_t>(p >> 16),
                                   static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p)});
        }
      }
      coded.indices.push_back(entry->second);
    }
  if (tooMany) return {};
  return coded;
}

std::size_t codedSize(const CodedFrame& coded) {
  TGIFColorMap map;
  map.assign(coded.colours);
  std::vector<std::uint8_t> out;
  TGIFEncoder::encode(coded.indices.data(), coded.indices.size(), map.bitsForColours(),
                      map.colourCount(), out);
  return out.size();
}

std::unique_ptr<TGIFSubImage> subImage(const CodedFrame& coded, const Rectangle& area, int disposal,
                                       int delayMs) {
  auto frame = std::make_unique<TGIFSubImage>();
  auto control = std::make_unique<TGIFGraphicControlExtension>();
  control->packed = static_cast<std::uint8_t>(disposal << 2);
  control->delay = static_cast<std::uint16_t>(std::clamp((delayMs + 5) / 10, 0, 65535));
  if (coded.clearIndex >= 0) {
    control->setTransparentFlag(true);
    control->transparentIndex = static_cast<std::uint8_t>(coded.clearIndex);
  }
  frame->addExtension(std::move(control));
  frame->setSize(area.right - area.left, area.bottom - area.top);
  frame->descriptor.left = static_cast<std::uint16_t>(area.left);
  frame->descriptor.top = static_cast<std::uint16_t>(area.top);
  frame->localColorMap.assign(coded.colours);
  frame->pixels() = coded.indices;
  return frame;
}

}  // namespace

void importGifAnimation(const Animation& animation, TGIFImage& image) {
  image.frames().clear();
  image.header() = TGIFHeader{};
  const Bitmap& first = animation.frames.front().picture;
  if (first.width() > kMaxGifSize || first.height() > kMaxGifSize)
    throw GIFException(kGifImageTooLarge);
  image.header().screenWidth = static_cast<std::uint16_t>(first.width());
  image.header().screenHeight = static_cast<std::uint16_t>(first.height());

  std::vector<ShownCanvas> frames;
  for (const AnimationFrame& frame : animation.frames) frames.push_back(shownFrame(frame.picture));
  const ShownCanvas nothing{first.width(), first.height(),
                            std::vector<Shown>(frames.front().pixels.size(), kClear)};

  // What shows before each frame follows from the plan of the frame before
  // it, so a frame is planned (and may grow the one before) before any is
  // coded.
  std::vector<FramePlan> plans(frames.size());
  plans[0].area = {0, 0, first.width(), first.height()};
  auto shownBefore = [&](std::size_t i) {
    if (i == 0) return nothing;
    return plans[i - 1].disposal == kDisposalClear ? cleared(frames[i - 1], plans[i - 1].area)
                                                   : frames[i - 1];
  };
  for (std::size_t i = 1; i < frames.size(); ++i) {
    // Drawing never makes a pixel transparent: those the frame clears are
    // cleared from the screen after the frame before it.
    Rectangle toClear;
    const ShownCanvas& previous = frames[i - 1];
    for (int y = 0; y < previous.height; ++y)
      for (int x = 0; x < previous.width; ++x)
        if (frames[i].at(x, y) == kClear && previous.at(x, y) != kClear) toClear.include(x, y);
    if (!toClear.isEmpty()) {
      plans[i - 1].disposal = kDisposalClear;
      plans[i - 1].area.include(toClear);
    }
    plans[i].area = changed(shownBefore(i), frames[i]);
    // A frame the same as the one before still needs a pixel to carry it.
    if (plans[i].area.isEmpty()) plans[i].area = {0, 0, 1, 1};
  }

  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ShownCanvas before = shownBefore(i);
    CodedFrame coded = code(frames[i], before, plans[i].area, false);
    if (i > 0) {
      CodedFrame keeping = code(frames[i], before, plans[i].area, true);
      if (!keeping.colours.empty() &&
          (coded.colours.empty() || codedSize(keeping) < codedSize(coded)))
        coded = std::move(keeping);
    }
    auto frame = subImage(coded, plans[i].area, plans[i].disposal, animation.frames[i].delayMs);
    if (i == 0 && animation.loopCount != 1) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>();
      loop->identifier = "NETSCAPE2.0";
      loop->hasLoops = true;
      loop->loops = static_cast<std::uint16_t>(
          animation.loopCount == 0 ? 0 : std::min(animation.loopCount - 1, 65535));
      frame->extensions.insert(frame->extensions.begin(), std::move(loop));
    }
    image.frames().push_back(std::move(frame));
  }
}

}  // namespace pixmend
