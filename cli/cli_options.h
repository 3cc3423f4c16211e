#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/colour.h"
#include "formats/image_formats.h"

namespace pixmend::cli {

// A failure in the command line itself: exit status 2.
struct UsageError {
  std::string message;
};

enum class Command { Help, Version, Info, Convert };

// One step of convert, applied in the order given on the command line.
struct Operation {
  enum class Kind { Resize, Fit, Rotate, Reduce, Mono, Crop, CropAspect };
  Kind kind = Kind::Resize;
  int width = 0;  // Resize, Fit, Crop; CropAspect: the aspect's two sides
  int height = 0;
  int mode = 0;       // the --mode in force when the step was given
  bool zoom = false;  // --fit may enlarge: --zoom came before it
  int value = 0;      // Rotate: +90 or -90 degrees; Reduce: the method 0-2
  int x = 0;          // Crop: the rectangle's left and top pixel
  int y = 0;
};

struct Options {
  Command command = Command::Help;
  std::vector<std::string> inputs;
  std::optional<std::string> output;     // -o FILE
  std::optional<std::string> directory;  // -d DIR
  std::optional<std::string> format;     // -f png|jpg|bmp|gif|webp
  std::vector<Operation> operations;
  int quality = 75;                        // --quality, for JPEG and lossy WebP output
  std::optional<std::uint64_t> maxBytes;   // --max-bytes N: the quality (or size) that fits
  int minQuality = 40;                     // --min-quality Q: shrink rather than go below
  bool share = false;                      // --share: the defaults below, for sending
  int longEdge = 0;                        // --long-edge N, after the operations; 0 none
  int mode = 0;                            // the last --mode: --long-edge's, and shrinking's
  bool progressive = false;                // --progressive, for JPEG output
  bool lossless = false;                   // --lossless, for WebP output
  ColourValue background = kWhite;         // --background, under alpha where it cannot go
  bool toSrgb = false;                     // --to-srgb: sRGB pixels, no profile
  bool stripGps = false;                   // --strip-gps: no location
  bool strip = false;                      // --strip: no EXIF or XMP
  bool autoOrient = true;                  // off with --no-auto-orient
  bool metadata = false;                   // info --metadata: the fields below each file's line
  int jobs = 0;                            // -j N: files converted at once; 0 for one a processor
  std::optional<std::uint64_t> maxPixels;  // --max-pixels N, for every reader
  std::optional<int> frame;                // --frame N: that frame (from 1) as a still
};

// Parses argv; throws UsageError.
Options parseOptions(const std::vector<std::string>& arguments);

// The writer's options of convert's outputs.
WriteOptions writeOptionsOf(const Options& options);

extern const char* const kHelpText;

}  // namespace pixmend::cli
