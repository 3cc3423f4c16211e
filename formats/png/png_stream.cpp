/*
 * Moves PNG bytes between callers and memory or files, and computes chunk checksums. Both inputs
 * clamp a request to what remains, so position_ never passes the end and the unsigned subtraction
 * behind remaining() cannot wrap. A file that fails to open, read, seek or write raises an error
 * instead of a short count. File output ends with close(), which brings out failures of buffered
 * writes.
 */
#include "formats/png/png_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/file_io.h"

namespace pixmend {

std::uint32_t pngCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  // zlib's CRC-32 is the PNG one, with tables built once and a wide inner loop.
  while (count > 0) {
    // crc32 takes a uInt length, which can be narrower than size_t: with 32 bits, a count of
    // 4294967305 goes as 4294967295, then 10.
    const auto step =
        static_cast<uInt>(std::min<std::size_t>(count, std::numeric_limits<uInt>::max()));
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, step));
    bytes += step;
    count -= step;
  }
  return crc;
}

std::size_t PngMemoryInputStream::read(std::uint8_t* buffer, std::size_t count) {
  const std::size_t got = std::min(count, bytes_.size() - position_);
  if (got > 0) std::memcpy(buffer, bytes_.data() + position_, got);
  position_ += got;
  return got;
}

void PngMemoryInputStream::skip(std::uint64_t count) {
  position_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining()));
}

PngFileInputStream::PngFileInputStream(const std::string& path) : path_(path) {
  file_ = openForReading(path, size_);
}

std::size_t PngFileInputStream::read(std::uint8_t* buffer, std::size_t count) {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, remaining()));
  const std::size_t got = wanted > 0 ? std::fread(buffer, 1, wanted, file_.get()) : 0;
  // A short count alone may just be the end of the file; ferror tells a real read failure apart.
  if (got < wanted && std::ferror(file_.get())) throwCannotOpen(path_);
  position_ += got;
  // A file that shrank while being read simply ends here.
  if (got < wanted) size_ = position_;
  return got;
}

void PngFileInputStream::skip(std::uint64_t count) {
  const std::uint64_t step = std::min(count, remaining());
  if (step == 0) return;
  // The target is absolute, so position_ must match the file's own offset after every read and
  // skip.
  if (fseeko(file_.get(), static_cast<off_t>(position_ + step), SEEK_SET) != 0)
    throwCannotOpen(path_);
  position_ += step;
}

void PngMemoryOutputStream::write(const std::uint8_t* bytes, std::size_t count) {
  bytes_.insert(bytes_.end(), bytes, bytes + count);
}

PngFileOutputStream::PngFileOutputStream(const std::string& path)
    : file_(std::fopen(path.c_str(), "wb")), path_(path) {
  if (!file_) throwCannotOpen(path);
}

void PngFileOutputStream::write(const std::uint8_t* bytes, std::size_t count) {
  if (count > 0 && std::fwrite(bytes, 1, count, file_.get()) != count) throwCannotWrite(path_);
}

void PngFileOutputStream::close() {
  // Ownership is given up first because fclose frees the handle even when it fails; file_ is null
  // from here on, so nothing may be written afterwards.
  std::FILE* file = file_.release();
  const bool flushed = std::fflush(file) == 0;
  // The flush's reason (a full disk) is the one to report, not the close's.
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed) errno = flushError;
  if (!flushed || !closed) throwCannotWrite(path_);
}

}  // namespace pixmend
