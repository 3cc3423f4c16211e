#pragma once

#include <cstdint>
#include <memory>

#include "colour/colour_profile.h"

namespace pixmend {

// The byte layouts a transform reads and writes.
enum class TransformLayout {
  Bgr,   // 24-bit blue, green, red
  Bgrx,  // 32-bit blue, green, red and a fourth byte that is copied as it is
  Cmyk,  // input only: 8-bit cyan, magenta, yellow, black (0 = no ink)
  Grey,  // input only: one 8-bit level
};

// A transform of 8-bit pixels from one profile to another, relative
// colorimetric with black point compensation. It keeps no state between
// calls, so the threads of a pool may run one transform together.
class ColourTransform {
 public:
  // The transform between two profiles. The last few made are kept, so that
  // showing and copying pictures of one profile makes its transform once.
  // The input layout must suit the source's space: Bgr or Bgrx for RGB, Grey
  // for grey, Cmyk for CMYK. The output layout is Bgr or Bgrx, the same as
  // the input for Bgrx. Fails with an Error when the engine cannot join them.
  static std::shared_ptr<const ColourTransform> between(const SharedProfile& source,
                                                        const SharedProfile& destination,
                                                        TransformLayout input,
                                                        TransformLayout output);

  explicit ColourTransform(void* handle);
  ~ColourTransform();
  ColourTransform(const ColourTransform&) = delete;
  ColourTransform& operator=(const ColourTransform&) = delete;

  // Transforms count pixels from in to out (which may be the same row).
  void apply(const std::uint8_t* in, std::uint8_t* out, int count) const;

 private:
  void* handle_;
};

}  // namespace pixmend
