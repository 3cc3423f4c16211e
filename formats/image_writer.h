#pragma once

#include <string>

#include "core/bitmap.h"
#include "formats/load_dispatch.h"

namespace pixmend {

// True when this build has a writer for the type.
bool canWriteImageType(ImageType type);

// Writes bitmap to path in the given type. Types without a writer fail with
// an Error. The file is written directly; callers that must not destroy an
// existing file on failure wrap this in writeFileAtomically.
void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type);

}  // namespace pixmend
