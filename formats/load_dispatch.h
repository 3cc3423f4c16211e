#pragma once

#include <string>

#include "core/bitmap.h"
#include "formats/image_formats.h"

namespace pixmend {

// The type of a file by its extension: the extension (from the last "." of
// the file name, lower-cased) is looked up as a substring of the table's
// extensionLookupText() by imageTypeOfExtension, so ".JP" or ".b" match as
// well. A name without a dot is of no type.
ImageType imageTypeOf(const std::string& path);

// Reads the file into the empty `result` with the reader of its type. An
// unknown type leaves `result` empty. A reader's failure propagates as its
// Error.
void readImage(const std::string& path, Bitmap& result, const ReadOptions& options = {});

}  // namespace pixmend
