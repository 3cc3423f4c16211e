#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/file_io.h"

namespace pixmend {

// CRC-32 of the PNG standard (reflected polynomial 0xEDB88320, preset and
// complemented). Start from 0 and pass the previous result to continue.
std::uint32_t pngCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

inline std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}
inline void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  bytes[0] = static_cast<std::uint8_t>(value >> 24);
  bytes[1] = static_cast<std::uint8_t>(value >> 16);
  bytes[2] = static_cast<std::uint8_t>(value >> 8);
  bytes[3] = static_cast<std::uint8_t>(value);
}

// A source of PNG bytes that knows how many bytes are left, so that no chunk
// length is trusted before it has been checked against the data there is.
class PngInputStream {
 public:
  virtual ~PngInputStream() = default;
  // Reads up to count bytes; fewer only at the end of the stream.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t count) = 0;
  // Moves forward by count bytes, or to the end when fewer are left.
  virtual void skip(std::uint64_t count) = 0;
  virtual std::uint64_t remaining() const = 0;
};

class PngMemoryInputStream : public PngInputStream {
 public:
  explicit PngMemoryInputStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read(std::uint8_t* buffer, std::size_t count) override;
  void skip(std::uint64_t count) override;
  std::uint64_t remaining() const override { return bytes_.size() - position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class PngFileInputStream : public PngInputStream {
 public:
  // Opens the file for reading; an Error naming it when that fails.
  explicit PngFileInputStream(const std::string& path);
  std::size_t read(std::uint8_t* buffer, std::size_t count) override;
  void skip(std::uint64_t count) override;
  std::uint64_t remaining() const override { return size_ - position_; }

 private:
  File file_;
  std::string path_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

class PngOutputStream {
 public:
  virtual ~PngOutputStream() = default;
  virtual void write(const std::uint8_t* bytes, std::size_t count) = 0;
};

class PngMemoryOutputStream : public PngOutputStream {
 public:
  void write(const std::uint8_t* bytes, std::size_t count) override;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class PngFileOutputStream : public PngOutputStream {
 public:
  // Creates or truncates the file; an Error naming it when that fails.
  explicit PngFileOutputStream(const std::string& path);
  void write(const std::uint8_t* bytes, std::size_t count) override;
  // Flushes and closes; a failure here is a failed write. Must be called for
  // the file to count as written.
  void close();

 private:
  File file_;
  std::string path_;
};

}  // namespace pixmend
