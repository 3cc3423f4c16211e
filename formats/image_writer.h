#pragma once

#include <string>

#include "core/bitmap.h"
#include "formats/image_formats.h"

namespace pixmend {

// True when the type has a writer.
bool canWriteImageType(ImageType type);

// The type a file of this name is written as: the one with a writer whose
// extensions hold the name's extensionOf exactly, in any case ("x.JPG" is
// JPEG). nullptr when none does: reading's prefix matches (".b", ".jp"), a
// type that is only read (".mag") and a name without an extension choose no
// writer. The save command and the command-line tool both go by it.
const ImageFormat* writeFormatOf(const std::string& path);

// The picture as format's writer gets it: converted to sRGB when the format
// holds no profile (BMP, GIF) or options.colour is ConvertToSrgb, and
// carrying metadataToWrite's profile, EXIF and XMP for options.metadata and
// its size; a picture that carriesAlpha laid over options.background
// (flattenOver) when the format does not hold alpha. It shares bitmap's
// pixels unless they were converted or flattened; a picture without
// metadata that needs no flattening is bitmap itself.
Bitmap pictureToWrite(const Bitmap& bitmap, const ImageFormat& format, const WriteOptions& options);

// Writes bitmap to path in the given type, as pictureToWrite prepares it.
// Types without a writer fail with an Error. The file is written directly.
void writeImage(const Bitmap& bitmap, const std::string& path, ImageType type,
                const WriteOptions& options = {});

// The same through a temporary file in the target folder, renamed over path
// only when the write succeeded: a failure never leaves a half-written file
// or destroys the one it was replacing. The save command and the
// command-line tool both write this way.
void writeImageFile(const Bitmap& bitmap, const std::string& path, ImageType type,
                    const WriteOptions& options = {});

}  // namespace pixmend
