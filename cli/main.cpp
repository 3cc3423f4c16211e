// pixmend-cli: the batch face of the program's readers, engines and writers.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "core/file_utilities.h"
#include "core/pixel_limit.h"

// Parsing comes first, so a UsageError ends the run with status 2 before a command starts.
// Otherwise the status is 0 for help and version, or whatever runInfo or runConvert returns.
int main(int argc, char** argv) {
  using namespace pixmend::cli;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Options options;
  try {
    options = parseOptions(arguments);
  } catch (const UsageError& e) {
    std::cerr << "pixmend-cli: " << e.message << "\nTry 'pixmend-cli --help'.\n";
    return 2;
  }
  // Set before the switch, so that the limit is in force when a command opens its first picture.
  if (options.maxPixels) pixmend::setMaxPixels(*options.maxPixels);
  switch (options.command) {
    case Command::Help:
      std::cout << kHelpText;
      return 0;
    case Command::Version:
      std::cout << "pixmend-cli " << pixmend::versionString(pixmend::executablePath(), 2) << '\n';
      return 0;
    case Command::Info:
      return runInfo(options, std::cout, std::cerr);
    case Command::Convert:
      return runConvert(options, std::cerr, isatty(STDERR_FILENO) != 0);
  }
  return 2;
}
