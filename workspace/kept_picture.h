#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/error.h"

namespace pixmend {

// Enough of a file to tell whether it is still the one a picture was read
// from (its size and modification time, to the nanosecond), and how it was
// read, so that reading it again gives the same pixels.
struct FileStamp {
  std::string path;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;  // nanoseconds of the file clock
  bool autoOrient = true;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path as it is now; nullopt when there is no such
// file.
std::optional<FileStamp> stampOf(const std::string& path, bool autoOrient);
// Whether the file is still the one stamp was taken of.
bool fileUnchanged(const FileStamp& stamp);

// A released original could not be read again: its file changed or is gone.
class OriginalUnavailable : public Error {
 public:
  explicit OriginalUnavailable(const std::string& path);
};

// A full picture that a document or a history entry keeps: in memory, kept
// compressed, or left in the file it was read from, to be read again when it
// is needed. Copies are handles on one picture: releasing it through one
// releases it for all, and it counts once.
class KeptPicture {
 public:
  KeptPicture() = default;
  // A picture that exists only in memory (pasted, turned, resized).
  explicit KeptPicture(Bitmap picture);
  // A picture as read from the file of stamp, unchanged since.
  KeptPicture(Bitmap picture, FileStamp stamp);

  bool isEmpty() const;
  int width() const;
  int height() const;
  PixelFormat pixelFormat() const;
  // The file it came from unchanged; nullptr for a picture only in memory.
  const FileStamp* file() const;

  // The pixels, brought back first when they were released: read again
  // from the file (OriginalUnavailable when it changed or is gone; a
  // reader's error as it stands) or restored from their compressed form.
  // Fails with OriginalUnavailable for a picture that was forgotten.
  const Bitmap& picture() const;

  // Whether the pixels are in memory as they stand.
  bool isResident() const;
  // Whether the picture is neither in memory nor in its file any longer:
  // forgotten, or found changed or gone when it was to be read again.
  bool isForgotten() const;
  // The bytes its compressed form takes (0 when it has none). The pixels in
  // memory are counted by their block (Bitmap::pixelBlockIdentity), which
  // copies of picture() share.
  std::size_t compressedBytes() const;

  // Lets the pixels go when they can be read again from an unchanged file;
  // otherwise keeps them compressed (a file that changed since makes the
  // picture one of memory only); an animation is compressed frame by frame
  // and comes back with its delays and loop count. Nothing for a picture
  // already released.
  void release();
  // Lets the picture go for good, compressed form included; a picture that
  // can be read from its file stays readable. A forgotten picture answers
  // picture() with OriginalUnavailable.
  void forget();

  // Whether both are handles on one picture.
  bool sameAs(const KeptPicture& other) const { return state_ == other.state_; }
  // The picture's identity, shared by its handles; nullptr when empty.
  const void* identity() const { return state_.get(); }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pixmend
