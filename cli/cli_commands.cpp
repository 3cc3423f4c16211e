#include "cli/cli_commands.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/animation.h"
#include "core/bitmap.h"
#include "core/console_lock.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/file_utilities.h"
#include "core/thread_pool.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/animation_ops.h"
#include "imageops/colour_reduction.h"
#include "imageops/crop.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "imageops/size_target.h"
#include "resample/view_fitting.h"
#include "workspace/image_information.h"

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
std::string writtenNameOf(ImageType type) {
  const ImageFormat* format = imageFormatOf(type);
  return format == nullptr ? std::string() : std::string(format->name());
}

std::string outputPathFor(const Options& options, const std::string& input) {
  if (options.output) return *options.output;
  const std::string extension =
      options.format ? *options.format : writtenNameOf(imageTypeOf(input));
  std::string directory = *options.directory;
  if (!directory.empty() && directory.back() != '/') directory.push_back('/');
  return directory + baseNameOf(input) + "." + extension;
}

}  // namespace

namespace {

// One operation on one still picture.
void applyOperation(const Operation& operation, Bitmap& bitmap, ColourValue background) {
  switch (operation.kind) {
    case Operation::Kind::Resize:
      resampleBitmap(bitmap, operation.mode, operation.width, operation.height);
      break;
    case Operation::Kind::Fit:
      bitmap = fitToView(bitmap, operation.mode, operation.width, operation.height, operation.zoom)
                   .image;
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
      convertToMonochrome(bitmap, background);
      break;
    case Operation::Kind::Crop:
      bitmap = croppedBitmap(bitmap, {operation.x, operation.y, operation.width, operation.height});
      break;
    case Operation::Kind::CropAspect:
      bitmap = croppedBitmap(bitmap, centredAspectRect(bitmap.width(), bitmap.height(),
                                                       operation.width, operation.height));
      break;
  }
}

}  // namespace

void applyOperations(const std::vector<Operation>& operations, Bitmap& bitmap,
                     ColourValue background) {
  if (operations.empty()) return;
  // The whole chain runs on one frame before the next, so that only one
  // frame's intermediate pictures are held at a time.
  bitmap = mapFrames(bitmap, [&](const Bitmap& frame) {
    Bitmap result = frame;
    for (const Operation& operation : operations) applyOperation(operation, result, background);
    return result;
  });
}

Bitmap chosenFrame(const Bitmap& picture, int frame) {
  const int count = picture.isAnimated() ? picture.animation()->frameCount() : 1;
  if (frame < 1 || frame > count) {
    throw Error("--frame " + std::to_string(frame) + " is out of range: the picture has " +
                std::to_string(count) + (count == 1 ? " frame" : " frames"));
  }
  return stillFrame(picture, frame - 1);
}

namespace {

// Writes the picture to path; returns a line for standard error (empty
// when there is nothing to say).
std::string writeOutput(const Options& options, const Bitmap& bitmap, const std::string& path) {
  // An -o name was checked with the command line; here -d names the output
  // after an input of a type that is only read.
  const ImageFormat* format = writeFormatOf(path);
  if (format == nullptr) throw Error("no writer for the file type of " + path);
  std::string notice;
  if (bitmap.isAnimated() && !format->holdsFrames) {
    notice = path + ": " + std::string(format->label) + " holds one picture: wrote the first of " +
             std::to_string(bitmap.animation()->frameCount()) + " frames\n";
  }
  if (!options.maxBytes) {
    writeImageFile(bitmap, path, format->type, writeOptionsOf(options));
    return notice;
  }
  const SizeTarget target{.type = format->type,
                          .options = writeOptionsOf(options),
                          .maxBytes = *options.maxBytes,
                          .minQuality = options.minQuality,
                          .resampleMode = options.mode};
  if (!canTargetSize(target.type, target.options))
    throw Error("--max-bytes needs JPEG or lossy WebP output, not " + std::string(format->label));
  const SizedFile file = encodeToSize(bitmap, target);
  writeFileAtomically(path,
                      [&](const std::string& temporary) { writeFileBytes(temporary, file.bytes); });
  if (!file.shrunk) return notice;
  return notice + path + ": shrunk to " + std::to_string(file.width) + "x" +
         std::to_string(file.height) + " at quality " + std::to_string(file.quality) +
         " to fit in " + std::to_string(*options.maxBytes) + " bytes\n";
}

// The progress line and the messages of a batch, from any number of
// threads: each write is one whole line under the lock, so lines never mix.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled, std::size_t total)
      : err_(err), enabled_(enabled && total > 1), total_(total) {}
  ~Progress() {
    if (enabled_) err_ << "\r\x1b[K" << std::flush;
  }
  // One file is done; message (a whole line, or empty) goes on a line of its
  // own, then the count of finished files.
  void finished(const std::string& path, const std::string& message) {
    const std::scoped_lock lock(mutex_, consoleLock());
    ++done_;
    if (enabled_) err_ << "\r\x1b[K";
    err_ << message;
    if (enabled_) err_ << "[" << done_ << "/" << total_ << "] " << path;
    err_ << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ostream& err_;
  bool enabled_;
  std::size_t total_;
  std::size_t done_ = 0;
};

// The inputs grouped by the file they write, each group in command-line
// order and the groups in the order of their first input. Inputs that write
// the same file run one after the other, so the last one's output stays
// whatever the number of jobs.
std::vector<std::vector<std::size_t>> groupsByOutput(const Options& options) {
  std::vector<std::vector<std::size_t>> groups;
  std::map<std::string, std::size_t> groupOf;
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const auto [at, added] =
        groupOf.try_emplace(outputPathFor(options, options.inputs[i]), groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(i);
  }
  return groups;
}

int jobCount(const Options& options) {
  if (options.jobs > 0) return options.jobs;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int runInfo(const Options& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& path : options.inputs) {
    try {
      const Bitmap bitmap = readInput(path, options);
      out << path << '\t' << bitmap.width() << 'x' << bitmap.height() << '\t'
          << layoutLabel(bitmap.pixelFormat()) << '\t' << bitmap.palette().size() << '\n';
      if (options.metadata) writeMetadataLines(out, path, bitmap);
    } catch (const Error& e) {
      err << path << ": " << e.what() << '\n';
      status = 1;
    }
  }
  return status;
}

void writeMetadataLines(std::ostream& out, const std::string& path, const Bitmap& picture) {
  const auto line = [&](const std::string& key, const std::string& value) {
    out << '\t' << key << '\t' << value << '\n';
  };
  if (const auto size = fileSizeOf(path)) line("file-size", std::to_string(*size));
  const std::optional<std::string> profile = profileNameOf(picture);
  line("colour-profile", !profile ? "none" : profile->empty() ? "(unnamed)" : *profile);
  if (const SharedAnimation& animation = picture.animation()) {
    line("frames", std::to_string(animation->frameCount()));
    line("duration", std::to_string(animation->durationMs()));
    line("loop", animation->loopCount == 0 ? "forever" : std::to_string(animation->loopCount));
  }
  for (const InformationRow& row : photoDetailRows(photoDetailsOf(picture))) {
    line(row.key, row.value);
  }
}

int runConvert(const Options& options, std::ostream& err, bool showProgress) {
  if (options.directory && !options.directory->empty()) {
    try {
      createFolders(*options.directory);
    } catch (const Error& e) {
      // Every file would fail on the same folder: one line says it.
      err << "pixmend-cli: " << e.what() << '\n';
      return 1;
    }
  }
  const std::vector<std::vector<std::size_t>> groups = groupsByOutput(options);
  Progress progress(err, showProgress, options.inputs.size());
  std::atomic<std::size_t> nextGroup = 0;
  std::atomic<bool> failed = false;
  const auto work = [&] {
    for (std::size_t group = nextGroup++; group < groups.size(); group = nextGroup++) {
      for (const std::size_t index : groups[group]) {
        const std::string& input = options.inputs[index];
        std::string message;
        try {
          Bitmap bitmap = readInput(input, options);
          if (options.frame) bitmap = chosenFrame(bitmap, *options.frame);
          applyOperations(options.operations, bitmap, options.background);
          message = writeOutput(options, bitmap, outputPathFor(options, input));
        } catch (const Error& e) {
          message = input + ": " + e.what() + "\n";
          failed = true;
        }
        progress.finished(input, message);
      }
    }
  };
  const auto threads =
      std::min<std::size_t>(static_cast<std::size_t>(jobCount(options)), groups.size());
  if (threads <= 1) {
    work();
  } else {
    // The files are the parallel work now: parts of one file on the shared
    // pool would only queue behind each other's runs.
    ThreadPool::shared().setThreadCount(1);
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < threads; ++i) workers.emplace_back(work);
  }
  return failed ? 1 : 0;
}

}  // namespace pixmend::cli
