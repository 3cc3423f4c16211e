/*
 * Keeps a picture's pixels in memory, in compressed form, or only in the file they came from, and
 * moves them between these on demand. Handles copied from one another share one State, so a move
 * made through one is seen by the others. release() lets the pixels go, checking the file's stamp
 * to choose between rereading later and packing now; picture() brings them back by whichever way
 * is open and makes them resident again. When no way is left, the picture is marked forgotten and
 * picture() throws.
 */
#include "workspace/kept_picture.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/animation.h"
#include "core/compressed_picture.h"
#include "formats/load_dispatch.h"

namespace pixmend {

std::optional<FileStamp> stampOf(const std::string& path, bool autoOrient) {
  std::error_code error;
  const std::filesystem::path file(path);
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  return FileStamp{
      path, size,
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count(),
      autoOrient};
}

bool fileUnchanged(const FileStamp& stamp) {
  // The stamp's own path and autoOrient are passed back in, so only the file's size and time can
  // make the two differ.
  const std::optional<FileStamp> now = stampOf(stamp.path, stamp.autoOrient);
  return now.has_value() && *now == stamp;
}

OriginalUnavailable::OriginalUnavailable(const std::string& path)
    : Error(path.empty() ? std::string("元の画像はもうありません。")
                         : "元の画像を読み直せません。ファイル " + path +
                               " は開いた後に変更されたか、なくなりました。") {}

namespace {

// A picture compressed frame by frame, its frames' delays and loop count
// kept beside them: a still is one frame.
struct PackedFrames {
  std::vector<CompressedPicture> frames;
  std::vector<int> delays;
  int loopCount = 0;

  PackedFrames() = default;
  explicit PackedFrames(const Bitmap& picture) {
    Bitmap first = picture;
    // Done on a copy, as the caller's picture keeps its animation; the frames are packed one by
    // one below.
    first.setAnimation(nullptr);
    frames.emplace_back(first);
    if (!picture.isAnimated()) return;
    const Animation& animation = *picture.animation();
    loopCount = animation.loopCount;
    for (const AnimationFrame& frame : animation.frames) delays.push_back(frame.delayMs);
    // Starts at 1 because the picture's own pixels, packed above, stand for frame 0. Frames and
    // delays then have the same length, which restore() relies on.
    for (std::size_t i = 1; i < animation.frames.size(); ++i)
      frames.emplace_back(animation.frames[i].picture);
  }

  bool isEmpty() const { return frames.empty(); }
  std::size_t byteSize() const {
    std::size_t bytes = 0;
    for (const CompressedPicture& frame : frames) bytes += frame.byteSize();
    return bytes;
  }
  Bitmap restore() const {
    // A still has no delays, so it must return before the loop that indexes them.
    if (frames.size() == 1) return frames.front().restore();
    std::vector<AnimationFrame> restored;
    for (std::size_t i = 0; i < frames.size(); ++i)
      restored.push_back({frames[i].restore(), delays[i]});
    return withAnimation(std::move(restored), loopCount);
  }
};

int frameCountOf(const Bitmap& picture) {
  return picture.isAnimated() ? picture.animation()->frameCount() : 1;
}

}  // namespace

// Size, format and frame count outlive the pixels: they answer queries without a reload, and a
// file read again is checked against them.
struct KeptPicture::State {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::FormatDevice;
  int frameCount = 1;
  // Set while the file still holds this picture.
  std::optional<FileStamp> file;
  // The pixels when resident; empty otherwise.
  Bitmap picture;
  // The compressed form while the pixels are not in memory.
  PackedFrames packed;
  bool forgotten = false;
  // The file of a picture lost when it could not be read again.
  std::string lostPath;
};

KeptPicture::KeptPicture(Bitmap picture) : state_(std::make_shared<State>()) {
  // A width of 0 is what isEmpty() tests. These facts are taken before the picture is moved from.
  state_->width = picture.isEmpty() ? 0 : picture.width();
  state_->height = picture.isEmpty() ? 0 : picture.height();
  state_->format = picture.pixelFormat();
  state_->frameCount = frameCountOf(picture);
  state_->picture = std::move(picture);
}

KeptPicture::KeptPicture(Bitmap picture, FileStamp stamp) : KeptPicture(std::move(picture)) {
  state_->file = std::move(stamp);
}

bool KeptPicture::isEmpty() const { return state_ == nullptr || state_->width == 0; }
int KeptPicture::width() const { return state_ == nullptr ? 0 : state_->width; }
int KeptPicture::height() const { return state_ == nullptr ? 0 : state_->height; }

PixelFormat KeptPicture::pixelFormat() const {
  return state_ == nullptr ? PixelFormat::FormatDevice : state_->format;
}

const FileStamp* KeptPicture::file() const {
  return state_ == nullptr || !state_->file.has_value() ? nullptr : &*state_->file;
}

// The reference points into the shared State, so release() or forget() through any handle can
// empty the bitmap behind it; copy the Bitmap to keep the pixels past such a call.
const Bitmap& KeptPicture::picture() const {
  static const Bitmap kEmpty;
  if (isEmpty()) return kEmpty;
  State& state = *state_;
  if (!state.picture.isEmpty()) return state.picture;
  if (!state.packed.isEmpty()) {
    state.picture = state.packed.restore();
    state.packed = PackedFrames();
    return state.picture;
  }
  if (!state.file.has_value()) throw OriginalUnavailable(state.lostPath);
  // A copy, since lose() resets state.file and still needs the path afterwards.
  const FileStamp stamp = *state.file;
  // A file that changed or went is not read again: the picture is lost, and
  // says so each time it is asked for.
  const auto lose = [&] {
    state.file.reset();
    state.forgotten = true;
    state.lostPath = stamp.path;
    return OriginalUnavailable(stamp.path);
  };
  if (!fileUnchanged(stamp)) throw lose();
  Bitmap read;
  // An exception from the reader passes through with the State untouched, so a later call tries
  // the file again.
  readImage(stamp.path, read, {.autoOrient = stamp.autoOrient});
  // The same size and time, yet another picture.
  if (read.width() != state.width || read.height() != state.height ||
      read.pixelFormat() != state.format || frameCountOf(read) != state.frameCount) {
    throw lose();
  }
  state.picture = std::move(read);
  return state.picture;
}

bool KeptPicture::isResident() const { return state_ != nullptr && !state_->picture.isEmpty(); }

bool KeptPicture::isForgotten() const { return state_ != nullptr && state_->forgotten; }

std::size_t KeptPicture::compressedBytes() const {
  return state_ == nullptr ? 0 : state_->packed.byteSize();
}

void KeptPicture::release() {
  if (!isResident()) return;
  State& state = *state_;
  if (state.file.has_value() && fileUnchanged(*state.file)) {
    state.picture = Bitmap();
    return;
  }
  // Only memory holds it now.
  state.file.reset();
  // Packed before the next line drops the pixels, as memory holds the only copy left.
  state.packed = PackedFrames(state.picture);
  state.picture = Bitmap();
}

void KeptPicture::forget() {
  if (isEmpty()) return;
  State& state = *state_;
  state.picture = Bitmap();
  state.packed = PackedFrames();
  // With a file still recorded the picture is not marked; the next picture() finds out whether
  // that file can be used.
  if (!state.file.has_value()) state.forgotten = true;
}

}  // namespace pixmend
