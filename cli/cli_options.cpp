#include "cli/cli_options.h"

#include <array>
#include <string>
#include <string_view>

namespace pixmend::cli {

const char* const kHelpText =
    R"HELP(Usage:
  pixmend-cli info FILE...
  pixmend-cli convert [OPTIONS] INPUT... (-o OUTPUT | -d DIR [-f FORMAT])
  pixmend-cli --help | --version

info      Prints one line per file, separated by tabs: the path, WIDTHxHEIGHT,
          the pixel layout ("(1bit)" ... "(32bit)", or "(不明)") and the number
          of palette entries.

convert   Reads each INPUT (chosen by its extension: .bmp, .jpg/.jpe/.jpeg),
          applies the operations in the order given and writes the result.
  --rotate right|left  turns the image by 90 degrees clockwise or
              anticlockwise; the result has 24 bits a pixel
  --reduce 0|1|2  reduces the image to 256 colours: 0 through a JPEG round
              trip (libjpeg's quantizer, at most 236 colours; 8-bit images
              are left as they are), 1 the fixed 215-colour palette with
              error diffusion, 2 an adaptive palette without dithering
  --mono      converts the image to black and white (1 bit, error diffusion)
  --quality N JPEG quality 1-100 for JPEG output (default 75)
  --progressive  writes progressive JPEG files
  -o OUTPUT   the file to write, for a single INPUT; its extension chooses
              the writer
  -d DIR      writes DIR/<name>.<ext> for each INPUT, where <name> is the
              input's file name without its extension
  -f FORMAT   with -d: the format to write (bmp, jpg); by default the
              input's own

Files are written through a temporary file in the target folder, so a
failed write leaves an existing file untouched. A file that fails is
reported on standard error and the others go on.

Exit status: 0 when every file succeeded, 1 when any file failed, 2 for a
mistake in the command line.
)HELP";

namespace {

constexpr std::array<std::string_view, 4> kFormats = {"png", "jpg", "bmp", "gif"};

const std::string& valueOf(const std::vector<std::string>& arguments, std::size_t& i) {
  if (i + 1 >= arguments.size()) throw UsageError{arguments[i] + " needs a value"};
  return arguments[++i];
}

int integerOf(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  bool digits = !text.empty() && text.size() <= 3;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < low || value > high)
    throw UsageError{option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ": " + text};
  return value;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) throw UsageError{"no command given"};
  const std::string& command = arguments[0];
  if (command == "--help" || command == "-h" || command == "help") {
    options.command = Command::Help;
    return options;
  }
  if (command == "--version") {
    options.command = Command::Version;
    return options;
  }
  if (command == "info") {
    options.command = Command::Info;
  } else if (command == "convert") {
    options.command = Command::Convert;
  } else {
    throw UsageError{"unknown command: " + command};
  }

  bool onlyInputs = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (onlyInputs || a.empty() || a[0] != '-' || a == "-") {
      options.inputs.push_back(a);
    } else if (a == "--") {
      onlyInputs = true;
    } else if (a == "--help" || a == "-h") {
      options.command = Command::Help;
      return options;
    } else if (options.command == Command::Convert && a == "-o") {
      options.output = valueOf(arguments, i);
    } else if (options.command == Command::Convert && a == "-d") {
      options.directory = valueOf(arguments, i);
    } else if (options.command == Command::Convert && a == "-f") {
      const std::string& f = valueOf(arguments, i);
      bool known = false;
      for (std::string_view k : kFormats) known = known || f == k;
      if (!known) throw UsageError{"unknown format: " + f + " (png, jpg, bmp or gif)"};
      options.format = f;
    } else if (options.command == Command::Convert && a == "--rotate") {
      const std::string& direction = valueOf(arguments, i);
      if (direction != "right" && direction != "left")
        throw UsageError{"--rotate takes right or left: " + direction};
      options.operations.push_back({Operation::Kind::Rotate, direction == "right" ? 90 : -90});
    } else if (options.command == Command::Convert && a == "--reduce") {
      options.operations.push_back({Operation::Kind::Reduce, integerOf(a, valueOf(arguments, i), 0, 2)});
    } else if (options.command == Command::Convert && a == "--mono") {
      options.operations.push_back({Operation::Kind::Mono, 0});
    } else if (options.command == Command::Convert && a == "--quality") {
      options.quality = integerOf(a, valueOf(arguments, i), 1, 100);
    } else if (options.command == Command::Convert && a == "--progressive") {
      options.progressive = true;
    } else {
      throw UsageError{"unknown option: " + a};
    }
  }

  if (options.inputs.empty()) throw UsageError{"no input files"};
  if (options.command == Command::Convert) {
    if (options.output.has_value() == options.directory.has_value())
      throw UsageError{"give either -o OUTPUT or -d DIR"};
    if (options.output && options.inputs.size() != 1)
      throw UsageError{"-o takes a single input; use -d for several"};
    if (options.format && !options.directory) throw UsageError{"-f goes with -d"};
  }
  return options;
}

}  // namespace pixmend::cli
