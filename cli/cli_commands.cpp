#include "cli/cli_commands.h"

#include <string>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/file_utilities.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/colour_reduction.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "resample/view_fitting.h"

namespace pixmend::cli {

namespace {

// Reads one input as the program's open command does; throws Error with a
// message naming the problem.
Bitmap readInput(const std::string& path, const Options& options) {
  if (!fileExists(path)) throw Error("file not found");
  const ImageType type = imageTypeOf(path);
  if (type == kImageUnknown) throw Error("unknown image type");
  Bitmap bitmap;
  readImage(path, bitmap, {.autoOrient = options.autoOrient});
  if (bitmap.isEmpty()) throw Error("this build cannot read this image type");
  return bitmap;
}

// The extension a file of the type is written with, without its dot.
std::string extensionOf(ImageType type) {
  const ImageFormat* format = imageFormatOf(type);
  return format == nullptr ? std::string() : std::string(format->name());
}

std::string outputPathFor(const Options& options, const std::string& input) {
  if (options.output) return *options.output;
  const std::string extension = options.format ? *options.format : extensionOf(imageTypeOf(input));
  std::string directory = *options.directory;
  if (!directory.empty() && directory.back() != '/') directory.push_back('/');
  return directory + baseNameOf(input) + "." + extension;
}

void applyOperations(const std::vector<Operation>& operations, Bitmap& bitmap) {
  for (const Operation& operation : operations) {
    switch (operation.kind) {
      case Operation::Kind::Resize:
        resampleBitmap(bitmap, operation.mode, operation.width, operation.height);
        break;
      case Operation::Kind::Fit:
        fitToView(bitmap, operation.mode,
                  {operation.width, operation.height, operation.zoom, false});
        break;
      case Operation::Kind::Rotate:
        // No fill pixel occurs at +-90 degrees; white stands for the
        // window's background colour.
        bitmap = turnImage(bitmap, operation.value, kWhite);
        break;
      case Operation::Kind::Reduce:
        reduceColours(bitmap, operation.value);
        break;
      case Operation::Kind::Mono:
        convertToMonochrome(bitmap);
        break;
    }
  }
}

void writeOutput(const Options& options, const Bitmap& bitmap, const std::string& path) {
  const ImageType type = imageTypeOf(path);
  if (!canWriteImageType(type)) throw Error("no writer for the file type of " + path);
  WriteOptions writeOptions;
  writeOptions.jpegQuality = options.quality;
  writeOptions.progressiveEncoding = options.progressive;
  writeOptions.lossless = options.lossless;
  writeImageFile(bitmap, path, type, writeOptions);
}

class Progress {
 public:
  Progress(std::ostream& err, bool enabled, std::size_t total)
      : err_(err), enabled_(enabled && total > 1), total_(total) {}
  ~Progress() {
    if (enabled_) err_ << "\r\x1b[K" << std::flush;
  }
  void show(std::size_t index, const std::string& path) {
    if (enabled_) err_ << "\r\x1b[K[" << index + 1 << "/" << total_ << "] " << path << std::flush;
  }
  // A message on its own line, not mixed into the progress line.
  std::ostream& message() {
    if (enabled_) err_ << "\r\x1b[K";
    return err_;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  std::size_t total_;
};

}  // namespace

int runInfo(const Options& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& path : options.inputs) {
    try {
      const Bitmap bitmap = readInput(path, options);
      out << path << '\t' << bitmap.width() << 'x' << bitmap.height() << '\t'
          << layoutLabel(bitmap.pixelFormat()) << '\t' << bitmap.palette().size() << '\n';
    } catch (const Error& e) {
      err << path << ": " << e.what() << '\n';
      status = 1;
    }
  }
  return status;
}

int runConvert(const Options& options, std::ostream& err, bool showProgress) {
  int status = 0;
  Progress progress(err, showProgress, options.inputs.size());
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string& input = options.inputs[i];
    progress.show(i, input);
    try {
      Bitmap bitmap = readInput(input, options);
      applyOperations(options.operations, bitmap);
      writeOutput(options, bitmap, outputPathFor(options, input));
    } catch (const Error& e) {
      progress.message() << input << ": " << e.what() << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace pixmend::cli
