#pragma once

#include <ostream>

#include "cli/cli_options.h"

namespace pixmend::cli {

// Each returns the exit status: 0 when every file succeeded, else 1.
int runInfo(const Options& options, std::ostream& out, std::ostream& err);
int runConvert(const Options& options, std::ostream& err, bool showProgress);

}  // namespace pixmend::cli
