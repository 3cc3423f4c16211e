#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/bitmap.h"

namespace pixmend::cli {

// Each returns the exit status: 0 when every file succeeded, else 1.
int runInfo(const Options& options, std::ostream& out, std::ostream& err);
int runConvert(const Options& options, std::ostream& err, bool showProgress);

// The operations of a convert command, in order, on one picture, and on each
// frame of an animated one (its delays and loop count kept); the result
// keeps the picture's metadata, as every engine carries it on. Monochrome lays
// pixels with alpha over background first.
void applyOperations(const std::vector<Operation>& operations, Bitmap& bitmap,
                     ColourValue background = kWhite);

// Frame number frame (counted from 1) of picture as a still, for --frame; a
// still has frame 1 only. Throws Error for a frame the picture lacks.
Bitmap chosenFrame(const Bitmap& picture, int frame);

// info --metadata's lines for a picture read from path: "\tkey\tvalue" for
// the file's size, its colour profile and each of the photo's fields.
void writeMetadataLines(std::ostream& out, const std::string& path, const Bitmap& picture);

}  // namespace pixmend::cli
