#pragma once

#include <string>

#include "core/bitmap.h"
#include "formats/image_formats.h"

namespace pixmend {

// The type a file is read as: its extensionOf (lower-cased) is looked up as
// a substring of the table's extensionLookupText() by imageTypeOfExtension,
// so ".JP" or ".b" match as well; names stored over the years rely on that.
// A name without a dot is of no type. Writing has an exact rule of its own
// (writeFormatOf).
ImageType imageTypeOf(const std::string& path);

// Reads the file into the empty `result` with the reader of its type. An
// unknown type leaves `result` empty. A reader's failure propagates as its
// Error.
void readImage(const std::string& path, Bitmap& result, const ReadOptions& options = {});

// The file decoded smaller than it is by its type's reduced reader, for a
// first look; an empty picture when the type has none or it could not
// reduce the file enough (and for an unknown type). Failures are the
// reader's.
ReducedPicture readReducedImage(const std::string& path, const ReadOptions& options,
                                const LeastExtent& least);

// The first frame of the animation at path alone, by its type's first-frame
// reader, for a first look; an empty picture for a still, a type without
// one or an unknown type. Failures are the reader's.
Bitmap readFirstFrame(const std::string& path, const ReadOptions& options);
// Whether the type of the file at path has a first-frame reader.
bool hasFirstFrameReader(const std::string& path);

}  // namespace pixmend
