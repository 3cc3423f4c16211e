/*
 * Wraps Little CMS transforms of 8-bit pixels and shares them between callers. A caller gets a
 * transform from between, which looks among the last few made before building a new one, and then
 * runs apply on it as often as it likes. The mutex guards only the lookup and the making; apply
 * takes no lock.
 */
#include "colour/colour_transform.h"

#include <lcms2.h>

#include <mutex>
#include <tuple>
#include <vector>

#include "core/error.h"

namespace pixmend {
namespace {

constexpr std::size_t kRememberedTransforms = 8;
inline constexpr const char* kTransformFailedMessage = "色の変換を準備できません";

cmsUInt32Number engineFormatOf(TransformLayout layout) {
  switch (layout) {
    case TransformLayout::Bgr:
      return TYPE_BGR_8;
    case TransformLayout::Bgrx:
      // Counts the fourth byte as an extra channel outside the colour, which is what lets
      // cmsFLAGS_COPY_ALPHA carry it over.
      return TYPE_BGRA_8;
    case TransformLayout::Cmyk:
      return TYPE_CMYK_8;
    case TransformLayout::Grey:
      return TYPE_GRAY_8;
  }
  return TYPE_BGR_8;
}

// Holds its profiles as well as the transform: between compares them by pointer, and a freed
// profile's address could otherwise come back as a different profile.
struct Remembered {
  SharedProfile source;
  SharedProfile destination;
  TransformLayout input;
  TransformLayout output;
  std::shared_ptr<const ColourTransform> transform;
};

}  // namespace

ColourTransform::ColourTransform(void* handle) : handle_(handle) {}

ColourTransform::~ColourTransform() { cmsDeleteTransform(handle_); }

std::shared_ptr<const ColourTransform> ColourTransform::between(const SharedProfile& source,
                                                                const SharedProfile& destination,
                                                                TransformLayout input,
                                                                TransformLayout output) {
  static std::mutex mutex;
  static std::vector<Remembered> remembered;
  // Held while the transform is made too, so threads asking for the same one wait and then find
  // it.
  const std::lock_guard lock(mutex);
  for (const Remembered& r : remembered) {
    if (r.source == source && r.destination == destination && r.input == input &&
        r.output == output) {
      return r.transform;
    }
  }
  // No cache inside the transform: threads share it without locking.
  cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;
  if (input == TransformLayout::Bgrx && output == TransformLayout::Bgrx) {
    // Without this flag the engine leaves the fourth output bytes unwritten.
    flags |= cmsFLAGS_COPY_ALPHA;
  }
  cmsHTRANSFORM handle =
      cmsCreateTransform(static_cast<cmsHPROFILE>(source->handle()), engineFormatOf(input),
                         static_cast<cmsHPROFILE>(destination->handle()), engineFormatOf(output),
                         INTENT_RELATIVE_COLORIMETRIC, flags);
  if (handle == nullptr) throw Error(kTransformFailedMessage);
  auto transform = std::make_shared<const ColourTransform>(handle);
  if (remembered.size() == kRememberedTransforms) remembered.erase(remembered.begin());
  remembered.push_back({source, destination, input, output, transform});
  return transform;
}

void ColourTransform::apply(const std::uint8_t* in, std::uint8_t* out, int count) const {
  // A negative count would turn into a huge unsigned one in the cast below.
  if (count <= 0) return;
  cmsDoTransform(handle_, in, out, static_cast<cmsUInt32Number>(count));
}

}  // namespace pixmend
