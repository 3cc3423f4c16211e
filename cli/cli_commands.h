#pragma once

#include <ostream>
#include <vector>

#include "cli/cli_options.h"
#include "core/bitmap.h"

namespace pixmend::cli {

// Each returns the exit status: 0 when every file succeeded, else 1.
int runInfo(const Options& options, std::ostream& out, std::ostream& err);
int runConvert(const Options& options, std::ostream& err, bool showProgress);

// The operations of a convert command, in order, on one picture; the result
// keeps the picture's metadata, as every engine carries it on.
void applyOperations(const std::vector<Operation>& operations, Bitmap& bitmap);

}  // namespace pixmend::cli
