#pragma once

// The in-memory GIF document: screen, colour tables, frames and extensions.
// The writer fills it from a Bitmap, the reader from a file.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/error.h"

namespace pixmend {

// Every failure of the GIF codec, carrying one of the messages below.
class GIFException : public Error {
 public:
  using Error::Error;
};

inline constexpr const char* kGifColorTableOverflow = "Color table overflow";
inline constexpr const char* kGifColorNotInTable = "Color not in color table";
inline constexpr const char* kGifUnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* kGifAllocationFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* kGifImageTooLarge = "Image is too large for GIF";
inline constexpr const char* kGifInvalidSignature = "Invalid GIF signature";
inline constexpr const char* kGifPrematureEnd = "Premature end of data";
inline constexpr const char* kGifUnknownExtension = "Unknown extension type";
inline constexpr const char* kGifInvalidIntroducer = "Invalid extension introducer";
inline constexpr const char* kGifUnsupportedAppBlockSize =
    "Unsupported Application Extension block size";
inline constexpr const char* kGifInvalidData = "Invalid GIF data";
inline constexpr const char* kGifCircularTableEntry = "Circular decoder table entry";
inline constexpr const char* kGifInvalidCodeSize = "Unsupported LZW minimum code size";
inline constexpr const char* kGifNoColorTable = "No global or local color table defined";

// Warnings: reading goes on (or ends quietly) after them.
inline constexpr const char* kGifUnknownBlockType = "Unknown GIF block type";
inline constexpr const char* kGifInvalidTrailer = "Invalid Image trailer";
inline constexpr const char* kGifScreenSizeExceeded = "Image exceeds Logical Screen size";
inline constexpr const char* kGifBitBufferUnderrun = "Decoder bit buffer under-run";

// A colour table of up to 256 entries.
class TGIFColorMap {
 public:
  static constexpr int kMaxColours = 256;

  int colourCount() const { return static_cast<int>(entries_.size()); }
  const std::vector<PaletteEntry>& entries() const { return entries_; }
  const PaletteEntry& operator[](int index) const {
    return entries_[static_cast<std::size_t>(index)];
  }

  // Appending or deleting clears the sorted mark; a 257th entry is refused.
  void add(PaletteEntry entry);
  void deleteLast();
  // Replaces every entry (a table read from a file, or a reordered one).
  void assign(std::vector<PaletteEntry> entries);
  void clear();

  bool sorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }

  // 0 for an empty table, else the least b >= 1 with 2^b >= colourCount.
  int bitsForColours() const;

 private:
  std::vector<PaletteEntry> entries_;
  bool sorted_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {};
class TGIFLocalColorMap : public TGIFColorMap {};

// The logical screen descriptor and the global colour table.
struct TGIFHeader {
  std::uint16_t screenWidth = 0;
  std::uint16_t screenHeight = 0;
  std::uint8_t packed = 0;
  std::uint8_t backgroundIndex = 0;
  std::uint8_t aspectRatio = 0;
  TGIFGlobalColorMap globalColorMap;
};

inline constexpr std::uint8_t kGifExtensionIntroducer = 0x21;
inline constexpr std::uint8_t kGifImageSeparator = 0x2C;
inline constexpr std::uint8_t kGifTrailer = 0x3B;

// A block of the file introduced by 0x21 and a label.
class GifExtension {
 public:
  virtual ~GifExtension() = default;
  virtual std::uint8_t label() const = 0;
  // Appends the whole extension, introducer to terminator, in file form.
  void write(std::vector<std::uint8_t>& out) const;

 protected:
  virtual void writeBody(std::vector<std::uint8_t>& out) const = 0;
};

// Data sub-blocks kept raw.
using TGIFBlock = std::vector<std::uint8_t>;

class TGIFGraphicControlExtension : public GifExtension {
 public:
  static constexpr std::uint8_t kLabel = 0xF9;
  std::uint8_t label() const override { return kLabel; }

  // What a player does with the frame's rectangle after its delay: 0 (none
  // given) and 1 leave it, 2 clears it, 3 puts back what was under it.
  static constexpr int kDisposalKeep = 1;
  static constexpr int kDisposalClear = 2;
  static constexpr int kDisposalRestore = 3;

  bool transparentFlag() const { return (packed & 1) != 0; }
  void setTransparentFlag(bool on) {
    packed = static_cast<std::uint8_t>(on ? packed | 1 : packed & ~1);
  }
  int disposal() const { return packed >> 2 & 7; }
  void setDisposal(int disposal) {
    packed = static_cast<std::uint8_t>((packed & ~0x1C) | (disposal & 7) << 2);
  }

  std::uint8_t blockSize = 4;
  std::uint8_t packed = 0;  // bit 0 transparent, bit 1 user input, bits 2-4 disposal
  std::uint16_t delay = 0;  // hundredths of a second
  std::uint8_t transparentIndex = 0;
  std::uint8_t terminator = 0;

 protected:
  void writeBody(std::vector<std::uint8_t>& out) const override;
};

class TGIFCommentExtension : public GifExtension {
 public:
  static constexpr std::uint8_t kLabel = 0xFE;
  std::uint8_t label() const override { return kLabel; }
  std::vector<std::string> lines;  // one per data sub-block

 protected:
  void writeBody(std::vector<std::uint8_t>& out) const override;
};

class TGIFTextExtension : public GifExtension {
 public:
  static constexpr std::uint8_t kLabel = 0x01;
  std::uint8_t label() const override { return kLabel; }
  std::array<std::uint8_t, 13> grid{};  // block size and the text-grid parameters
  std::vector<std::string> lines;

 protected:
  void writeBody(std::vector<std::uint8_t>& out) const override;
};

class TGIFApplicationExtension : public GifExtension {
 public:
  static constexpr std::uint8_t kLabel = 0xFF;
  std::uint8_t label() const override { return kLabel; }
  std::string identifier;  // 8 letters of name and 3 of authentication code

 protected:
  void writeBody(std::vector<std::uint8_t>& out) const override;
  virtual void writeData(std::vector<std::uint8_t>& out) const;
};

// "NETSCAPE2.0" and "ANIMEXTS1.0": loop count and buffer size.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  std::uint16_t loops = 0;
  std::uint32_t bufferSize = 0;
  bool hasLoops = false;
  bool hasBufferSize = false;

 protected:
  void writeData(std::vector<std::uint8_t>& out) const override;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  std::vector<TGIFBlock> blocks;

 protected:
  void writeData(std::vector<std::uint8_t>& out) const override;
};

// The 10 bytes of an image descriptor after the separator.
struct GifImageDescriptor {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t packed = 0;  // bit 7 local table, bit 6 interlaced, bit 5 sorted, bits 0-2 size
};

// One frame: the extensions in front of it, its descriptor, local colour
// table and pixel indices (rows from the top, no padding).
class TGIFSubImage {
 public:
  GifImageDescriptor descriptor;
  TGIFLocalColorMap localColorMap;
  std::vector<std::unique_ptr<GifExtension>> extensions;

  int width() const { return descriptor.width; }
  int height() const { return descriptor.height; }
  // (Re)allocates width x height pixel indices filled with `fill`.
  void setSize(int width, int height, std::uint8_t fill = 0);
  // True once the frame has an image (a descriptor was read or a size set).
  bool hasImage() const { return hasImage_; }
  // No pixel indices to write.
  bool isEmpty() const { return pixels_.empty(); }
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // The local table when it has entries, else the global one.
  const TGIFColorMap& activeColorMap(const TGIFHeader& header) const;

  // The first graphic control extension, if any; it gives the transparent
  // index.
  const TGIFGraphicControlExtension* graphicControl() const;
  // True when any of the frame's graphic control extensions sets the flag.
  bool transparent() const;
  void addExtension(std::unique_ptr<GifExtension> extension) {
    extensions.push_back(std::move(extension));
  }

 private:
  std::vector<std::uint8_t> pixels_;
  bool hasImage_ = false;
};

}  // namespace pixmend
