#pragma once

#include "resample/view_fitting.h"
#include "workspace/kept_picture.h"

namespace pixmend {

// What a fit was asked for: the preview area's size, the mode and the
// target. A document's fitted view is shown again as it stands only for the
// same request.
struct FitRequest {
  int previewWidth = 0;
  int previewHeight = 0;
  int mode = 0;
  FitTarget target = FitTarget::Area;

  friend bool operator==(const FitRequest&, const FitRequest&) = default;
};

// A document's original fitted for a request: what the window showed of it
// last, kept so that showing it again needs neither its original nor a fit.
// `reduced`: the fit made the picture smaller (the reduce-original option
// then makes it the original).
struct FittedView {
  FitRequest request;
  // The identity of the original it was fitted from (KeptPicture::identity).
  const void* original = nullptr;
  KeptPicture picture;
  bool reduced = false;
};

}  // namespace pixmend
