#include "formats/gif/gif_animation_import.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/histogram_palette.h"
#include "core/pixel_rows.h"
#include "formats/gif/gif_encoder.h"

namespace pixmend {

namespace {

constexpr int kMaxGifSize = 65535;
constexpr int kDisposalKeep = TGIFGraphicControlExtension::kDisposalKeep;
constexpr int kDisposalClear = TGIFGraphicControlExtension::kDisposalClear;
constexpr int kDisposalRestore = TGIFGraphicControlExtension::kDisposalRestore;

// A shown pixel: 0xFFRRGGBB, or 0 for transparent.
using Shown = std::uint32_t;
constexpr Shown kClear = 0;

struct Rectangle {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive

  bool isEmpty() const { return right <= left || bottom <= top; }
  std::int64_t area() const {
    return isEmpty() ? 0 : std::int64_t{right - left} * std::int64_t{bottom - top};
  }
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

// The frame's pixels as Shown, with their colours exactly.
ShownCanvas shownFrame(const Bitmap& picture) {
  ShownCanvas canvas{picture.width(), picture.height(), {}};
  canvas.pixels.resize(static_cast<std::size_t>(canvas.width) * canvas.height);
  const RowLayout layout = RowLayout::of(picture);
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(canvas.width) * 4);
  for (int y = 0; y < canvas.height; ++y) {
    decodeRowWithAlpha(picture.row(y), canvas.width, layout, bgra.data());
    Shown* out = canvas.pixels.data() + static_cast<std::size_t>(y) * canvas.width;
    for (int x = 0; x < canvas.width; ++x) {
      const std::uint8_t* in = &bgra[static_cast<std::size_t>(x) * 4];
      out[x] = in[3] < 128 ? kClear : 0xFF000000u | Shown{in[2]} << 16 | Shown{in[1]} << 8 | in[0];
    }
  }
  return canvas;
}

// The distinct values of `pixels` added to `colours`, stopping once there
// are more than 256.
void gatherColours(const std::vector<Shown>& pixels, std::unordered_set<Shown>& colours) {
  for (Shown p : pixels) {
    if (colours.size() > TGIFColorMap::kMaxColours) return;
    colours.insert(p);
  }
}

bool hasClear(const ShownCanvas& frame) {
  return std::find(frame.pixels.begin(), frame.pixels.end(), kClear) != frame.pixels.end();
}

// Every opaque pixel of every frame taken to one palette of 255 colours
// chosen for them all, leaving an entry for transparency.
void reduceTogether(std::vector<ShownCanvas>& frames) {
  HistogramPalette palette;
  for (const ShownCanvas& frame : frames)
    for (Shown p : frame.pixels)
      if (p != kClear)
        palette.add(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                    static_cast<std::uint8_t>(p));
  palette.build(TGIFColorMap::kMaxColours - 1);
  const std::vector<PaletteEntry>& colours = palette.colours();
  for (ShownCanvas& frame : frames)
    for (Shown& p : frame.pixels) {
      if (p == kClear) continue;
      const PaletteEntry& entry =
          colours[palette.indexOf(static_cast<std::uint8_t>(p >> 16),
                                  static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p))];
      p = 0xFF000000u | Shown{entry.red} << 16 | Shown{entry.green} << 8 | entry.blue;
    }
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

// One colour table for every frame that carries none of its own: the global
// table. It holds transparency first when any frame has it, or when there is
// room for it, so that a frame may leave unchanged pixels transparent.
struct SharedTable {
  std::vector<PaletteEntry> colours;
  std::unordered_map<Shown, std::uint8_t> indexOf;
  int clearIndex = -1;

  explicit SharedTable(const std::unordered_set<Shown>& shown) {
    std::vector<Shown> sorted(shown.begin(), shown.end());
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() < TGIFColorMap::kMaxColours && (sorted.empty() || sorted.front() != kClear))
      sorted.insert(sorted.begin(), kClear);
    for (Shown p : sorted) {
      if (p == kClear) clearIndex = static_cast<int>(colours.size());
      indexOf.emplace(p, static_cast<std::uint8_t>(colours.size()));
      colours.push_back({static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p)});
    }
  }
};

// One frame's rectangle as indices into its own colour table (colours) or
// into the shared one (colours empty).
struct CodedFrame {
  bool fits = true;
  std::vector<PaletteEntry> colours;
  std::vector<std::uint8_t> indices;
  int clearIndex = -1;
  std::size_t tableBytes = 0;  // its own table as written, once measured
  std::size_t bytes = 0;       // that and its code stream
};

CodedFrame notFitting() {
  CodedFrame coded;
  coded.fits = false;
  return coded;
}

// The rectangle of `frame` over `before`, in the shared table when one is
// given, else in a table of its own; with keepUnchanged, pixels equal to
// what is under them become transparent. Not fitting when a table of its
// own would need more than 256 entries, or keepUnchanged a shared table
// without transparency. A frame with transparent pixels anywhere declares a
// transparent index even when its rectangle has none: some readers clear a
// frame disposed of with 2 to the background colour unless the next frame
// has one.
CodedFrame code(const ShownCanvas& frame, const ShownCanvas& before, const Rectangle& area,
                bool keepUnchanged, const SharedTable* shared) {
  CodedFrame coded;
  const bool clearAnywhere = hasClear(frame);
  const std::size_t count = static_cast<std::size_t>(area.right - area.left) *
                            static_cast<std::size_t>(area.bottom - area.top);
  coded.indices.reserve(count);
  if (shared != nullptr) {
    if (keepUnchanged && shared->clearIndex < 0) return notFitting();
    if (clearAnywhere || keepUnchanged) coded.clearIndex = shared->clearIndex;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        Shown p = frame.at(x, y);
        if (keepUnchanged && p == before.at(x, y)) p = kClear;
        coded.indices.push_back(shared->indexOf.at(p));
      }
    return coded;
  }
  std::unordered_map<Shown, std::uint8_t> indexOf;
  if (clearAnywhere) {
    indexOf.emplace(kClear, 0);
    coded.clearIndex = 0;
    coded.colours.push_back({0, 0, 0});
  }
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      Shown p = frame.at(x, y);
      if (keepUnchanged && p == before.at(x, y)) p = kClear;
      auto [entry, added] = indexOf.try_emplace(p, static_cast<std::uint8_t>(indexOf.size()));
      if (added) {
        if (indexOf.size() > TGIFColorMap::kMaxColours) return notFitting();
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
  return coded;
}

// Sets coded.bytes: the frame's own table as written, and its code stream.
void measure(CodedFrame& coded, const SharedTable* shared) {
  TGIFColorMap map;
  if (coded.colours.empty()) {
    map.assign(shared->colours);
  } else {
    map.assign(coded.colours);
    coded.tableBytes = std::size_t{3} << map.bitsForColours();
  }
  std::vector<std::uint8_t> out;
  TGIFEncoder::encode(coded.indices.data(), coded.indices.size(), map.bitsForColours(),
                      map.colourCount(), out);
  coded.bytes = coded.tableBytes + out.size();
}

std::unique_ptr<TGIFSubImage> subImage(const CodedFrame& coded, const Rectangle& area, int disposal,
                                       int delayMs) {
  auto frame = std::make_unique<TGIFSubImage>();
  auto control = std::make_unique<TGIFGraphicControlExtension>();
  control->setDisposal(disposal);
  control->delay = static_cast<std::uint16_t>(std::clamp((delayMs + 5) / 10, 0, 65535));
  if (coded.clearIndex >= 0) {
    control->setTransparentFlag(true);
    control->transparentIndex = static_cast<std::uint8_t>(coded.clearIndex);
  }
  frame->addExtension(std::move(control));
  frame->setSize(area.right - area.left, area.bottom - area.top);
  frame->descriptor.left = static_cast<std::uint16_t>(area.left);
  frame->descriptor.top = static_cast<std::uint16_t>(area.top);
  if (!coded.colours.empty()) frame->localColorMap.assign(coded.colours);
  frame->pixels() = coded.indices;
  return frame;
}

// The frames planned and coded, and what their tables and code streams take.
struct WrittenFrames {
  std::vector<std::unique_ptr<TGIFSubImage>> frames;
  std::size_t localTableBytes = 0;
  std::size_t bytes = 0;  // local tables and code streams
};

WrittenFrames writtenFrames(const std::vector<ShownCanvas>& frames, const SharedTable* shared,
                            const Animation& animation) {
  const int width = frames.front().width;
  const int height = frames.front().height;
  const ShownCanvas nothing{width, height,
                            std::vector<Shown>(frames.front().pixels.size(), kClear)};
  // What shows before frame i + 1, from what showed before frame i.
  auto nextBefore = [&](const ShownCanvas& before, std::size_t i, const FramePlan& plan) {
    if (plan.disposal == kDisposalRestore) return before;
    return plan.disposal == kDisposalClear ? cleared(frames[i], plan.area) : frames[i];
  };

  // What shows before each frame follows from the plan of the frame before
  // it, so a frame is planned (and may change the plan of the one before)
  // before any is coded.
  std::vector<FramePlan> plans(frames.size());
  plans[0].area = {0, 0, width, height};
  ShownCanvas beforePrevious = nothing;  // what shows before frame i - 1
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const ShownCanvas& previous = frames[i - 1];
    // Drawing never makes a pixel transparent: those the frame clears are
    // cleared from the screen after the frame before it, or are gone when
    // the screen goes back to what showed before it.
    Rectangle toClear;
    bool restoreClears = true;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (frames[i].at(x, y) != kClear) continue;
        if (previous.at(x, y) != kClear) toClear.include(x, y);
        if (beforePrevious.at(x, y) != kClear) restoreClears = false;
      }
    FramePlan plan = plans[i - 1];
    if (!toClear.isEmpty()) {
      plan.disposal = kDisposalClear;
      plan.area.include(toClear);
    }
    // Going back to what showed before the frame before, as when frames
    // take turns, when that leaves less to draw.
    if (i >= 2 && restoreClears &&
        changed(beforePrevious, frames[i]).area() <
            changed(nextBefore(beforePrevious, i - 1, plan), frames[i]).area()) {
      plan = plans[i - 1];
      plan.disposal = kDisposalRestore;
    }
    plans[i - 1] = plan;
    ShownCanvas before = nextBefore(beforePrevious, i - 1, plans[i - 1]);
    plans[i].area = changed(before, frames[i]);
    // A frame the same as the one before still needs a pixel to carry it.
    if (plans[i].area.isEmpty()) plans[i].area = {0, 0, 1, 1};
    beforePrevious = std::move(before);
  }

  // Each frame takes the shortest of its codings: in its own table or the
  // shared one, with or without unchanged pixels left transparent.
  std::vector<const SharedTable*> tables{nullptr};
  if (shared != nullptr) tables.insert(tables.begin(), shared);
  WrittenFrames written;
  ShownCanvas before = nothing;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) before = nextBefore(before, i - 1, plans[i - 1]);
    CodedFrame best = notFitting();
    for (const SharedTable* table : tables) {
      for (bool keepUnchanged : {false, true}) {
        if (keepUnchanged && i == 0) continue;
        CodedFrame coded = code(frames[i], before, plans[i].area, keepUnchanged, table);
        if (!coded.fits) continue;
        measure(coded, table);
        if (!best.fits || coded.bytes < best.bytes) best = std::move(coded);
      }
    }
    written.bytes += best.bytes;
    written.localTableBytes += best.tableBytes;
    auto frame = subImage(best, plans[i].area, plans[i].disposal, animation.frames[i].delayMs);
    if (i == 0 && animation.loopCount != 1) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>();
      loop->identifier = "NETSCAPE2.0";
      loop->hasLoops = true;
      loop->loops = static_cast<std::uint16_t>(
          animation.loopCount == 0 ? 0 : std::min(animation.loopCount - 1, 65535));
      frame->extensions.insert(frame->extensions.begin(), std::move(loop));
    }
    written.frames.push_back(std::move(frame));
  }
  return written;
}

std::unordered_set<Shown> coloursOf(const std::vector<ShownCanvas>& frames) {
  std::unordered_set<Shown> colours;
  for (const ShownCanvas& frame : frames) gatherColours(frame.pixels, colours);
  return colours;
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
  bool eachFits = true;
  for (const AnimationFrame& frame : animation.frames) {
    frames.push_back(shownFrame(frame.picture));
    std::unordered_set<Shown> own;
    gatherColours(frames.back().pixels, own);
    eachFits = eachFits && own.size() <= TGIFColorMap::kMaxColours;
  }

  std::unordered_set<Shown> colours = coloursOf(frames);
  if (colours.size() > TGIFColorMap::kMaxColours && eachFits) {
    // Every frame keeps its colours in a table of its own, unless those
    // tables would outweigh the pixels, as for tiny frames.
    WrittenFrames own = writtenFrames(frames, nullptr, animation);
    if (own.localTableBytes <= own.bytes - own.localTableBytes) {
      image.frames() = std::move(own.frames);
      return;
    }
  }
  if (colours.size() > TGIFColorMap::kMaxColours) {
    reduceTogether(frames);
    colours = coloursOf(frames);
  }
  const SharedTable shared(colours);
  image.header().globalColorMap.assign(shared.colours);
  image.frames() = writtenFrames(frames, &shared, animation).frames;
}

}  // namespace pixmend
