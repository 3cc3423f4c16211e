/*
 * Turns the words of a command line into one Options value, and that value into the settings a
 * writer takes. parseOptions walks the arguments once from left to right: small readers above it
 * each check one kind of value and throw UsageError on a bad one, while picture operations are
 * queued in the order they appear. Checks that need several options together wait until the walk
 * is over, and completeConvert then fills in defaults and makes the last check on the output type.
 * writeOptionsOf depends on nothing but the finished Options, so it can be called again for each
 * file written.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "imageops/share_export.h"
#include "imageops/size_target.h"

namespace pixmend::cli {

// The HELP delimiter is needed because the text itself holds a parenthesis followed by a quote, as
// in "(1bit)", which would end a plain raw string. Ranges and choices quoted here, such as 1-256
// for -j or 0-4 for --mode, are written out again in parseOptions, so a change to one has to be
// made in both.
const char* const kHelpText =
    R"HELP(Usage:
  pixmend-cli info [--metadata] [--max-pixels N] [--no-auto-orient] FILE...
  pixmend-cli convert [OPTIONS] INPUT... (-o OUTPUT | -d DIR [-f FORMAT])
  pixmend-cli --help | --version

info      Prints one line per file, separated by tabs: the path, WIDTHxHEIGHT,
          the pixel layout ("(1bit)" ... "(32bit)", or "(不明)") and the number
          of palette entries.
  --metadata  adds lines below each file's line, each a tab, a key, a tab
              and a value: the file's size and colour profile, then every
              field of the photo's EXIF block the file holds:
                file-size       the file's size in bytes
                colour-profile  the embedded profile's name, "none" (the
                                pixels are sRGB) or "(unnamed)"
                date-taken      "2024-05-01 10:20:30", with "+09:00" when
                                the file gives its offset from UTC
                make, model     the camera
                lens            the lens
                exposure-time   "1/250 s", "0.5 s"
                aperture        "f/2.8"
                iso             "400"
                focal-length    "50 mm"
                location        latitude, longitude in decimal degrees,
                                north and east positive ("35.681236,
                                139.767125")
              A field the block lacks, or holds damaged, has no line.
              An animated file (GIF, PNG, WebP) adds, after
              colour-profile:
                frames          the number of frames
                duration        the sum of the frames' delays in ms
                loop            "forever" or the number of plays

convert   Reads each INPUT (chosen by its extension: .bmp, .png,
          .jpg/.jpe/.jpeg, .gif, .mag, .webp, .tif/.tiff, .heic/.heif/.hif,
          .avif), applies the operations in the order given and writes the
          result.
  -o OUTPUT   the file to write, for a single INPUT; its extension, in any
              case, chooses the writer (.png, .jpg/.jpe/.jpeg, .bmp, .gif,
              .webp)
  -d DIR      writes DIR/<name>.<ext> for each INPUT, where <name> is the
              input's file name without its extension; DIR is made, with
              the folders above it, when it does not exist
  -f FORMAT   with -d: the format to write (png, jpg, bmp, gif, webp); by
              default the input's own
  --quality N quality 1-100 for JPEG and lossy WebP output (default 75)
  --max-bytes N  writes each JPEG or lossy WebP file at the highest quality
              whose file takes at most N bytes (N, NK or NM: K is 1000, M
              1000000), instead of --quality; when even --min-quality's file
              is larger, the picture is made smaller (with the last --mode)
              until it fits, and a line on standard error says so. PNG, BMP,
              GIF and lossless WebP output is refused
  --min-quality Q  with --max-bytes: the lowest quality, 1-100 (default 40)
  --long-edge N  after the operations, fits the picture into N x N pixels
              (with the last --mode), never enlarging; 0 keeps its size
  --share     for sending photos: --long-edge 2048, JPEG output (-d writes
              .jpg files unless -f says otherwise), --max-bytes 1M,
              --strip-gps and --to-srgb; -f, -o, --long-edge and --max-bytes
              given too take precedence
  --progressive  writes progressive JPEG files
  -j N        converts N files at once (1-256; by default one a processor);
              the output files and the exit status are those of -j 1
  --lossless  writes lossless WebP files (every pixel kept; no --quality)
  --background COLOUR  what transparent pixels are laid over when the
              output cannot keep transparency (JPEG): #RRGGBB, RRGGBB,
              white or black (default white); PNG, WebP and BMP output
              keeps the transparency itself
  --to-srgb   converts the colours to sRGB and embeds no colour profile
              (the smallest file for the web, where untagged means sRGB)
  --strip-gps drops the location: EXIF's GPS data and XMP's location
              fields
  --strip     drops all EXIF and XMP data; the colour profile stays, as
              the colours depend on it
  --frame N   takes frame N of an animation (counted from 1, each frame
              the whole picture as it shows) and writes it as a still; a
              still has frame 1 only, and a file without frame N fails

JPEG and TIFF files open upright as their orientation tag says (for info
too); --no-auto-orient reads them as stored.

JPEG, PNG and WebP output carries the input's colour profile and its EXIF
and XMP data, with the orientation upright, the pixel size the written one
and no EXIF thumbnail; BMP and GIF output is converted to sRGB.

An animated GIF, PNG or WebP file is converted frame by frame: every
operation acts on each frame, and the delays and the number of plays stay.
GIF, PNG and WebP output keeps the frames; JPEG and BMP output holds the
first frame only, and a line on standard error says so.

Operations, applied in the order given:
  --resize WxH  resamples to exactly W x H pixels
  --fit WxH     fits into a W x H area keeping the proportions, as the
                window fits a picture; a smaller picture is left as it is
                unless --zoom came before
  --zoom        lets the --fit operations after it enlarge
  --mode 0-4    the resample mode of the --resize and --fit after it:
                0 bilinear area average (the default), 1 Mitchell,
                2 Lanczos3, 3 B-Spline, 4 Bell
  --rotate right|left  turns the image by 90 degrees clockwise or
                anticlockwise; the result has 24 bits a pixel
  --reduce 0|1|2  reduces the image to 256 colours: 0 through a JPEG round
                trip (libjpeg's quantizer, at most 236 colours; 8-bit images
                are left as they are), 1 the fixed 215-colour palette with
                error diffusion, 2 an adaptive palette without dithering
  --mono        converts the image to black and white (1 bit, error
                diffusion)
  --crop WxH+X+Y  cuts the image to the W x H pixels whose top-left pixel
                is (X, Y), counted from 0 in the image as the operations
                before it left it; a rectangle not wholly inside the image
                fails that file
  --crop-aspect W:H  cuts the image to the largest rectangle of aspect
                W:H centred in it (an odd pixel left over goes to the right
                or the bottom)

--max-pixels N  with info and convert: the largest picture, in pixels, a
                reader agrees to decode (default 268435456, 16384 x 16384);
                a larger one is refused before memory is taken for it

Files are written through a temporary file in the target folder, so a
failed write leaves an existing file untouched. A file that fails is
reported on standard error and the others go on.

Exit status: 0 when every file succeeded, 1 when any file failed, 2 for a
mistake in the command line.
)HELP";

namespace {

// The names -f takes: every type with a writer, by the extension it writes.
std::vector<std::string_view> formatNames() {
  std::vector<std::string_view> names;
  for (const ImageFormat& format : imageFormats()) {
    // A type that can be read but not written has a null write, so -f cannot choose it.
    if (format.write != nullptr) names.push_back(format.name());
  }
  return names;
}

// "png, jpg, bmp or gif"
std::string choicesOf(const std::vector<std::string_view>& names) {
  std::string choices;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first, and the last name gets the " or ". For
    // three names, i = 1 adds ", " and i = 2 adds " or "; a single name gets no separator.
    if (i > 0) choices += i + 1 == names.size() ? " or " : ", ";
    choices += names[i];
  }
  return choices;
}

// An -o name must choose a writer by the exact rule; reading's looser one
// would write a BMP called "out.b".
void checkOutputName(const std::string& path) {
  // Running this while the command line is parsed turns a bad name into a usage error before any
  // input is read. writeOutput repeats the same lookup later, because names made for -d do not
  // pass through here.
  if (writeFormatOf(path) != nullptr) return;
  throw UsageError{"no writer for the file type of " + path + ": name it " +
                   choicesOf(writableExtensions())};
}

// "#RRGGBB" or "RRGGBB" in hexadecimal digits of either case, "white" or
// "black".
ColourValue colourOf(const std::string& option, const std::string& text) {
  // The two names match in lower case only; "White" goes on to the digit test and is refused
  // there.
  if (text == "white") return kWhite;
  if (text == "black") return kBlack;
  // One leading # is dropped at most, so "##12345" still holds a # among its six characters and
  // fails.
  const std::string_view digits = std::string_view(text).substr(text.starts_with('#') ? 1 : 0);
  // The test has to come before stoul, which by itself would accept a sign, leading spaces or a
  // "0x" prefix and would stop quietly at the first character that is not a digit.
  const bool hex =
      digits.size() == 6 && std::ranges::all_of(digits, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
  if (!hex) throw UsageError{option + " takes #RRGGBB, RRGGBB, white or black: " + text};
  const unsigned long rgb = std::stoul(std::string(digits), nullptr, 16);
  // Each cast keeps the low eight bits of the shifted value. For "#FF8000", rgb >> 16 is 0xFF
  // (255), rgb >> 8 is 0xFF80 and is cut to 0x80 (128), and the last byte is 0.
  return makeColour(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
}

// "WxH", each a whole number from 1 to 65535.
std::pair<int, int> sizeOf(const std::string& option, const std::string& text) {
  // Builds the error without throwing it, so every refusal below gives the same message with the
  // whole text in it.
  const auto bad = [&] {
    return UsageError{option + " needs WIDTHxHEIGHT, each 1-65535: " + text};
  };
  // The split is at the first x. In "10x20x30" the second part becomes "20x30", and its x is then
  // refused by the digit test.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw bad();
  int extents[2] = {0, 0};
  const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range test.
    // Leading zeros count as digits: "00640" is taken as 640, "000640" is refused.
    if (parts[i].empty() || parts[i].size() > 5) throw bad();
    for (char c : parts[i]) {
      if (c < '0' || c > '9') throw bad();
      extents[i] = extents[i] * 10 + (c - '0');
    }
    if (extents[i] < 1 || extents[i] > 65535) throw bad();
  }
  return {extents[0], extents[1]};
}

// Whole numbers of 1 to 9 digits separated by the characters of
// `separators` in turn ("x++" for WxH+X+Y); nothing else.
std::vector<int> numbersOf(const std::string& text, std::string_view separators) {
  // The last element is the number being read, and digits counts its digits so far. With "x++",
  // "640x480+10+20" reads 640, meets separators[0], reads 480, meets separators[1], reads 10,
  // meets separators[2] and ends with 20: four numbers for three separators. An empty result means
  // the text did not match.
  std::vector<int> numbers(1, 0);
  std::size_t digits = 0;
  for (const char c : text) {
    // Nine digits give 999999999 at most, which fits a 32-bit int. A tenth digit falls through to
    // the separator test, matches none and ends the reading with an empty result.
    if (c >= '0' && c <= '9' && digits < 9) {
      numbers.back() = numbers.back() * 10 + (c - '0');
      ++digits;
    } else if (digits > 0 && numbers.size() <= separators.size() &&
               c == separators[numbers.size() - 1]) {
      // This is reached only after at least one digit and while a separator is still due, so empty
      // numbers as in "x480" are refused and the index into separators stays in range.
      numbers.push_back(0);
      digits = 0;
    } else {
      return {};
    }
  }
  // Catches text that stops early: "640x" has no digit after its separator, and "640x480" read
  // with "x++" has two numbers instead of four. Empty text ends here too.
  if (digits == 0 || numbers.size() != separators.size() + 1) return {};
  return numbers;
}

// "WxH+X+Y": the size 1 or more, the corner 0 or more.
Operation cropOf(const std::string& option, const std::string& text) {
  const std::vector<int> n = numbersOf(text, "x++");
  // The empty test must come first, as the others index into n; a list that is not empty has
  // exactly four numbers. The corner needs no test, because numbersOf takes no sign and so cannot
  // return a negative number. Whether the rectangle lies inside the picture cannot be known until
  // the picture has been read.
  if (n.empty() || n[0] < 1 || n[1] < 1)
    throw UsageError{option + " needs WIDTHxHEIGHT+X+Y, the size 1 or more: " + text};
  return {.kind = Operation::Kind::Crop, .width = n[0], .height = n[1], .x = n[2], .y = n[3]};
}

// "W:H", each from 1 to 65535.
Operation cropAspectOf(const std::string& option, const std::string& text) {
  const std::vector<int> n = numbersOf(text, ":");
  // The upper limit is tested here because numbersOf lets through up to nine digits. The two
  // numbers are kept as given and not reduced, so 1920:1080 is stored as 1920 and 1080.
  if (n.empty() || n[0] < 1 || n[1] < 1 || n[0] > 65535 || n[1] > 65535)
    throw UsageError{option + " needs WIDTH:HEIGHT, each 1-65535: " + text};
  return {.kind = Operation::Kind::CropAspect, .width = n[0], .height = n[1]};
}

// Returns the argument after the option and moves i onto it, so the loop in parseOptions does not
// read the value again as an option or an input. The value is taken whatever it looks like: after
// -o, "--mono" is an output name. The reference points into arguments and lasts as long as that
// vector is unchanged.
const std::string& valueOf(const std::vector<std::string>& arguments, std::size_t& i) {
  if (i + 1 >= arguments.size()) throw UsageError{arguments[i] + " needs a value"};
  return arguments[++i];
}

// A whole number of pixels, 1 or more; 18 digits keep it far from overflow.
std::uint64_t pixelCountOf(const std::string& option, const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 18 &&
                      std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  // stoull runs only on text already known to be 1 to 18 digits, so it cannot throw an exception
  // of its own. Zero can stand for bad text because a count of zero is refused anyway.
  const std::uint64_t value = digits ? std::stoull(text) : 0;
  if (value == 0) throw UsageError{option + " takes a number of pixels, 1 or more: " + text};
  return value;
}

// Reads a whole number from low to high, both included. No sign is accepted, so "-1" is refused as
// text that is not a number, with the same message as a value out of range.
int integerOf(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  // No more digits than high has, and at least 3: leading zeros are taken.
  const std::size_t longest = std::max<std::size_t>(3, std::to_string(high).size());
  // For --reduce, high is 2 and the limit is three digits, so "002" is taken and "0002" is not.
  // The limit also keeps value from overflowing: the largest high passed in this file is 65535,
  // which allows 99999 at most.
  bool digits = !text.empty() && text.size() <= longest;
  for (char c : text) {
    // Once one character fails, digits stays false and value stops growing, so the rest of a long
    // or odd text does no arithmetic.
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < low || value > high)
    throw UsageError{option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ": " + text};
  return value;
}

// byteCountOf reports bad text as an Error. Throwing it on as a UsageError, with the option's name
// in front, gives it the same type as every other mistake in a value.
std::uint64_t byteCountOption(const std::string& option, const std::string& text) {
  try {
    return byteCountOf(text);
  } catch (const Error& e) {
    throw UsageError{option + ": " + e.what()};
  }
}

// The type convert writes, where the command line tells it: -o's name, or
// -f. Without either (-d alone) each input's own type is written.
const ImageFormat* knownOutputFormat(const Options& options) {
  // The order of the two tests settles nothing by the time this is called: parseOptions has
  // already refused -o together with -d, and -f without -d.
  if (options.output) return writeFormatOf(*options.output);
  // The format is stored bare, as in "jpg", while the lookup is given an extension with its dot.
  if (options.format) return saveFormatOfExtension("." + *options.format);
  return nullptr;
}

// --share's defaults (the window's share dialog starts with the same) under
// the options given, and --long-edge as the last operation.
void completeConvert(Options& options, bool longEdgeGiven) {
  // Each default fills only what the command line left open. The format is set for -d alone, since
  // with -o the file name chooses the type.
  if (options.share) {
    const ShareOptions share;
    if (options.directory && !options.format)
      options.format = std::string(imageFormatOf(share.type)->name());
    if (!options.maxBytes) options.maxBytes = share.maxBytes;
    // The flag is tested and not the value, because --long-edge 0 is a request to keep the size
    // and must not be replaced by the default.
    if (!longEdgeGiven) options.longEdge = share.longEdge;
    // These two can only be switched on: a --strip-gps or --to-srgb that was given stays in force
    // whatever the defaults are.
    options.stripGps = options.stripGps || share.stripLocation;
    options.toSrgb = options.toSrgb || share.toSrgb;
  }
  // Appending after the whole command line has been read makes this the last operation wherever
  // --long-edge stood. The box is a square and zoom is false, so with 2048 a 4000x3000 picture
  // becomes 2048x1536 and an 800x600 one stays as it is. A value of 0 adds no operation.
  if (options.longEdge > 0)
    options.operations.push_back(
        {Operation::Kind::Fit, options.longEdge, options.longEdge, options.mode, false});
  // This has to follow the --share block, which may have just set maxBytes.
  if (!options.maxBytes) return;
  const ImageFormat* format = knownOutputFormat(options);
  // A null format means that each input decides its own type, so nothing can be refused yet;
  // writeOutput makes the same test for each file. The full write options are passed because the
  // answer depends on more than the type: lossless WebP has no quality to lower.
  if (format != nullptr && !canTargetSize(format->type, writeOptionsOf(options)))
    throw UsageError{std::string("--max-bytes needs JPEG or lossy WebP output, not ") +
                     std::string(format->label) + (options.lossless ? " (--lossless)" : "")};
}

}  // namespace

// Returns the finished options or throws UsageError at the first mistake met. Help and version
// return early, with the input and output checks skipped, so a caller must look at command before
// it relies on the other fields.
Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) throw UsageError{"no command given"};
  const std::string& command = arguments[0];
  // Words after a help or version command are not looked at.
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

  // Set by "--", after which each argument is an input even if it begins with a dash.
  bool onlyInputs = false;
  // mode and zoom are running settings, copied into each --resize or --fit as it is queued, so
  // they affect only the operations after them. In "--fit 100x100 --mode 2 --resize 50x50" the fit
  // keeps mode 0 and the resize gets 2.
  int mode = 0;
  bool zoom = false;
  // This flag and the next record that an option was present, which its value alone cannot tell,
  // as it may equal the default.
  bool longEdgeGiven = false;
  bool minQualityGiven = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // a stays bound to the option itself when valueOf moves i on, so the messages below name the
    // option and not its value.
    const std::string& a = arguments[i];
    // A lone "-" and an empty argument count as inputs, not as options.
    if (onlyInputs || a.empty() || a[0] != '-' || a == "-") {
      options.inputs.push_back(a);
    } else if (a == "--") {
      onlyInputs = true;
    } else if (a == "--no-auto-orient") {
      options.autoOrient = false;
    } else if (a == "--help" || a == "-h") {
      // Help wins over anything still to come, including missing inputs, but a mistake further
      // left has already thrown.
      options.command = Command::Help;
      return options;
    } else if (a == "--max-pixels") {
      options.maxPixels = pixelCountOf(a, valueOf(arguments, i));
    } else if (options.command == Command::Info && a == "--metadata") {
      // The command is part of the condition, so an option of the other command falls through to
      // the "unknown option" error at the end of the chain.
      options.metadata = true;
    } else if (options.command == Command::Convert && a == "-o") {
      options.output = valueOf(arguments, i);
    } else if (options.command == Command::Convert && a == "-d") {
      options.directory = valueOf(arguments, i);
    } else if (options.command == Command::Convert && a == "-f") {
      const std::string& f = valueOf(arguments, i);
      const std::vector<std::string_view> names = formatNames();
      // The match is exact, so the format has to be typed in the case the list shows.
      if (std::ranges::find(names, f) == names.end())
        throw UsageError{"unknown format: " + f + " (" + choicesOf(names) + ")"};
      options.format = f;
    } else if (options.command == Command::Convert && (a == "--resize" || a == "--fit")) {
      const auto [width, height] = sizeOf(a, valueOf(arguments, i));
      const auto kind = a == "--resize" ? Operation::Kind::Resize : Operation::Kind::Fit;
      // zoom is stored for --resize as well, but applyOperation reads it only for a fit.
      options.operations.push_back({kind, width, height, mode, zoom});
    } else if (options.command == Command::Convert && a == "--zoom") {
      zoom = true;
    } else if (options.command == Command::Convert && a == "--mode") {
      const std::string& m = valueOf(arguments, i);
      // The length is tested first, so "10" is refused and not read as mode 1.
      if (m.size() != 1 || m[0] < '0' || m[0] > '4') throw UsageError{"--mode takes 0-4: " + m};
      mode = m[0] - '0';
      // Keeps the last mode given for two later uses: the fit added for --long-edge, and the
      // shrinking done to meet --max-bytes.
      options.mode = mode;
    } else if (options.command == Command::Convert && a == "--rotate") {
      const std::string& direction = valueOf(arguments, i);
      if (direction != "right" && direction != "left")
        throw UsageError{"--rotate takes right or left: " + direction};
      // A positive angle is clockwise, so right is 90 and left is -90.
      options.operations.push_back(
          {.kind = Operation::Kind::Rotate, .value = direction == "right" ? 90 : -90});
    } else if (options.command == Command::Convert && a == "--reduce") {
      options.operations.push_back(
          {.kind = Operation::Kind::Reduce, .value = integerOf(a, valueOf(arguments, i), 0, 2)});
    } else if (options.command == Command::Convert && a == "--crop") {
      options.operations.push_back(cropOf(a, valueOf(arguments, i)));
    } else if (options.command == Command::Convert && a == "--crop-aspect") {
      options.operations.push_back(cropAspectOf(a, valueOf(arguments, i)));
    } else if (options.command == Command::Convert && a == "--mono") {
      options.operations.push_back({.kind = Operation::Kind::Mono});
    } else if (options.command == Command::Convert && a == "--quality") {
      options.quality = integerOf(a, valueOf(arguments, i), 1, 100);
    } else if (options.command == Command::Convert && a == "--max-bytes") {
      options.maxBytes = byteCountOption(a, valueOf(arguments, i));
    } else if (options.command == Command::Convert && a == "--min-quality") {
      options.minQuality = integerOf(a, valueOf(arguments, i), 1, 100);
      minQualityGiven = true;
    } else if (options.command == Command::Convert && a == "--long-edge") {
      options.longEdge = integerOf(a, valueOf(arguments, i), 0, 65535);
      longEdgeGiven = true;
    } else if (options.command == Command::Convert && a == "--share") {
      options.share = true;
    } else if (options.command == Command::Convert && a == "--progressive") {
      options.progressive = true;
    } else if (options.command == Command::Convert && (a == "-j" || a == "--jobs")) {
      options.jobs = integerOf(a, valueOf(arguments, i), 1, 256);
    } else if (options.command == Command::Convert && a == "--lossless") {
      options.lossless = true;
    } else if (options.command == Command::Convert && a == "--background") {
      options.background = colourOf(a, valueOf(arguments, i));
    } else if (options.command == Command::Convert && a == "--to-srgb") {
      options.toSrgb = true;
    } else if (options.command == Command::Convert && a == "--strip-gps") {
      options.stripGps = true;
    } else if (options.command == Command::Convert && a == "--frame") {
      // Only the form of the number is checked here. chosenFrame compares it with the picture's
      // own frame count once the file has been read.
      options.frame = integerOf(a, valueOf(arguments, i), 1, 65535);
    } else if (options.command == Command::Convert && a == "--strip") {
      options.strip = true;
    } else {
      throw UsageError{"unknown option: " + a};
    }
  }

  if (options.inputs.empty()) throw UsageError{"no input files"};
  if (options.command == Command::Convert) {
    // The two being equal covers both mistakes at once: neither option given, and both given. Past
    // this point exactly one of them is set.
    if (options.output.has_value() == options.directory.has_value())
      throw UsageError{"give either -o OUTPUT or -d DIR"};
    if (options.output && options.inputs.size() != 1)
      throw UsageError{"-o takes a single input; use -d for several"};
    if (options.output) checkOutputName(*options.output);
    if (options.format && !options.directory) throw UsageError{"-f goes with -d"};
    // --share is accepted here because its byte limit is filled in by completeConvert, which has
    // not run yet.
    if (minQualityGiven && !options.maxBytes && !options.share)
      throw UsageError{"--min-quality goes with --max-bytes or --share"};
    // Comes after the checks above, since it relies on -o naming a type that can be written and on
    // -f appearing only with -d.
    completeConvert(options, longEdgeGiven);
  }
  return options;
}

// Fields not set here keep the defaults of WriteOptions. The check in completeConvert and the
// writing in writeOutput both get their settings from this function, so what was checked is what
// is used.
WriteOptions writeOptionsOf(const Options& options) {
  WriteOptions writeOptions;
  writeOptions.jpegQuality = options.quality;
  writeOptions.progressiveEncoding = options.progressive;
  writeOptions.lossless = options.lossless;
  writeOptions.background = options.background;
  if (options.toSrgb) writeOptions.colour = SaveColour::ConvertToSrgb;
  // --strip drops the location with the rest.
  if (options.strip) {
    writeOptions.metadata = KeptMetadata::None;
  } else if (options.stripGps) {
    writeOptions.metadata = KeptMetadata::AllButLocation;
  }
  return writeOptions;
}

}  // namespace pixmend::cli
