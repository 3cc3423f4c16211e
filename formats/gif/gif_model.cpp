/*
 * Holds the behaviour of the in-memory GIF document: colour tables that enforce the 256-entry
 * limit, frames that keep their size and pixel buffer in step, and extensions that write
 * themselves. Writing runs from GifExtension::write, which emits introducer and label, into the
 * subclass's writeBody and, for application extensions, on into writeData. The innermost step
 * appends the terminating zero byte, so a new subclass must do so too.
 */
#include "formats/gif/gif_model.h"

#include <algorithm>
#include <new>

namespace pixmend {

namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes data as sub-blocks of at most 255 bytes, without the terminator.
void putSubBlocks(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size) {
  // 600 bytes become blocks of 255, 255 and 90. Empty data writes nothing, because a length byte
  // of 0 would end the whole extension.
  while (size > 0) {
    const std::size_t n = std::min<std::size_t>(size, 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data, data + n);
    data += n;
    size -= n;
  }
}

void putLines(std::vector<std::uint8_t>& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    putSubBlocks(out, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  out.push_back(0);
}

}  // namespace

void TGIFColorMap::add(PaletteEntry entry) {
  // Checked before the change, so a refused entry leaves the table and its mark untouched.
  if (colourCount() >= kMaxColours) throw GIFException(kGifColorTableOverflow);
  entries_.push_back(entry);
  sorted_ = false;
}

void TGIFColorMap::deleteLast() {
  if (!entries_.empty()) entries_.pop_back();
  sorted_ = false;
}

// The sorted mark stays as it was; a caller that replaces the entries has to set it to suit them.
void TGIFColorMap::assign(std::vector<PaletteEntry> entries) {
  if (entries.size() > static_cast<std::size_t>(kMaxColours))
    throw GIFException(kGifColorTableOverflow);
  entries_ = std::move(entries);
}

void TGIFColorMap::clear() {
  entries_.clear();
  sorted_ = false;
}

// A single entry gives 1, not 0, because files store this value less one. Two entries also give 1,
// three give 2, five give 3 and 256 give 8.
int TGIFColorMap::bitsForColours() const {
  if (entries_.empty()) return 0;
  int bits = 1;
  while ((1 << bits) < colourCount()) ++bits;
  return bits;
}

void GifExtension::write(std::vector<std::uint8_t>& out) const {
  out.push_back(kGifExtensionIntroducer);
  out.push_back(label());
  writeBody(out);
}

// With the transparent flag set, no delay and index 5, the body is 04 01 00 00 05 00.
void TGIFGraphicControlExtension::writeBody(std::vector<std::uint8_t>& out) const {
  out.push_back(blockSize);
  out.push_back(packed);
  putWord(out, delay);
  out.push_back(transparentIndex);
  out.push_back(0);
}

void TGIFCommentExtension::writeBody(std::vector<std::uint8_t>& out) const { putLines(out, lines); }

void TGIFTextExtension::writeBody(std::vector<std::uint8_t>& out) const {
  // The first grid byte is the block's own length, so none is added here.
  out.insert(out.end(), grid.begin(), grid.end());
  putLines(out, lines);
}

void TGIFApplicationExtension::writeBody(std::vector<std::uint8_t>& out) const {
  std::string id = identifier;
  // The block length is fixed at 11: shorter identifiers are filled with spaces and longer ones
  // cut.
  id.resize(11, ' ');
  out.push_back(11);
  out.insert(out.end(), id.begin(), id.end());
  writeData(out);
}

void TGIFApplicationExtension::writeData(std::vector<std::uint8_t>& out) const { out.push_back(0); }

// Each value is its own sub-block, led by its length and an id byte. Five loops give 03 01 05 00;
// a buffer size of 0x12345 gives 05 02 45 23 01 00, low word first.
void TGIFAppExtNSLoop::writeData(std::vector<std::uint8_t>& out) const {
  if (hasLoops) {
    out.insert(out.end(), {3, 1});
    putWord(out, loops);
  }
  if (hasBufferSize) {
    out.insert(out.end(), {5, 2});
    putWord(out, static_cast<std::uint16_t>(bufferSize));
    putWord(out, static_cast<std::uint16_t>(bufferSize >> 16));
  }
  out.push_back(0);
}

void TGIFUnknownAppExtension::writeData(std::vector<std::uint8_t>& out) const {
  for (const TGIFBlock& block : blocks) putSubBlocks(out, block.data(), block.size());
  out.push_back(0);
}

void TGIFSubImage::setSize(int width, int height, std::uint8_t fill) {
  descriptor.width = static_cast<std::uint16_t>(width);
  descriptor.height = static_cast<std::uint16_t>(height);
  // Computed from the stored 16-bit fields, so the buffer always matches width() and height(). The
  // cast keeps the product out of int, which 65535 x 65535 would overflow.
  const std::size_t count = static_cast<std::size_t>(descriptor.width) * descriptor.height;
  try {
    pixels_.assign(count, fill);
  } catch (const std::bad_alloc&) {
    throw GIFException(kGifAllocationFailed);
  }
  // Set only after the allocation succeeded. A size of zero also counts as an image, though
  // isEmpty() is then true.
  hasImage_ = true;
}

// The reference points into the frame or the header and is valid only as long as that object.
const TGIFColorMap& TGIFSubImage::activeColorMap(const TGIFHeader& header) const {
  if (localColorMap.colourCount() > 0) return localColorMap;
  return header.globalColorMap;
}

// The label identifies the class, which is what makes the static_cast valid. The frame keeps
// ownership of the result.
const TGIFGraphicControlExtension* TGIFSubImage::graphicControl() const {
  for (const auto& extension : extensions)
    if (extension->label() == TGIFGraphicControlExtension::kLabel)
      return static_cast<const TGIFGraphicControlExtension*>(extension.get());
  return nullptr;
}

bool TGIFSubImage::transparent() const {
  for (const auto& extension : extensions)
    if (extension->label() == TGIFGraphicControlExtension::kLabel &&
        static_cast<const TGIFGraphicControlExtension&>(*extension).transparentFlag())
      return true;
  return false;
}

}  // namespace pixmend
