/*
 * Parses a GIF from a byte span into an image, moving one shared position forward through the
 * blocks. After the signature and screen, each round gathers the extensions that stand before a
 * picture, then its descriptor, colours and pixels, into one frame. Fixed-size parts that are cut
 * short mostly throw, while cut sub-blocks give a warning and keep what was there. Pixel limits
 * are checked before the memory is taken. The first-frame reader shares all these steps, then
 * scans on only far enough to tell whether another image follows.
 */
#include "formats/gif/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/animation.h"
#include "core/pixel_limit.h"
#include "formats/gif/gif_image.h"
#include "formats/gif/lzw_decoder.h"

namespace pixmend {

namespace {

// Good for one pass over one file: position_ starts at 0 and is never reset for a second read. It
// holds only a view of the file and a reference to the image, so both must outlive it.
class GifReader {
 public:
  GifReader(std::span<const std::uint8_t> file, TGIFImage& image) : file_(file), image_(image) {}

  void read() {
    readSignature();
    readScreen();
    skipZeros();
    while (!atEnd() && peek() != kGifTrailer) {
      const std::uint8_t byte = peek();
      if (byte != kGifExtensionIntroducer && byte != kGifImageSeparator) {
        // The loop can't resume at an unknown byte, as nothing tells how long its block is. The
        // frames read so far are kept.
        image_.warn(kGifUnknownBlockType);
        break;
      }
      readFrame();
      skipZeros();
    }
    // A file that just ends without a trailer gets no warning here. After the break above, the
    // unknown byte is still unread, so it is reported a second time as a bad trailer.
    if (!atEnd() && file_[position_++] != kGifTrailer) image_.warn(kGifInvalidTrailer);
  }

  bool readFirst() {
    readSignature();
    readScreen();
    skipZeros();
    while (!atEnd() && peek() != kGifTrailer) {
      const std::uint8_t byte = peek();
      if (byte != kGifExtensionIntroducer && byte != kGifImageSeparator) return false;
      readFrame();
      skipZeros();
      // readFrame() adds exactly one frame whenever it returns, so back() is the one just read.
      // Frames holding only extensions stay in the image and the search goes on.
      if (image_.frames().back()->hasImage()) return imageFollows();
    }
    return false;
  }

 private:
  bool atEnd() const { return position_ >= file_.size(); }
  // Unsigned: position_ must not pass the end of the file, or this would wrap to a huge count and
  // the checks built on it would pass.
  std::size_t left() const { return file_.size() - position_; }
  // Makes no check of its own; callers test atEnd() or left() first.
  std::uint8_t peek(std::size_t ahead = 0) const { return file_[position_ + ahead]; }

  // A fixed-size read: all of it or "Premature end of data".
  const std::uint8_t* take(std::size_t count) {
    if (left() < count) throw GIFException(kGifPrematureEnd);
    const std::uint8_t* at = file_.data() + position_;
    position_ += count;
    return at;
  }
  std::uint8_t byte() { return *take(1); }
  // Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
  static std::uint16_t word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
  }

  void skipZeros() {
    while (!atEnd() && peek() == 0) ++position_;
  }

  // The mask 0xDF drops the bit that tells lower case from upper, so "gif" passes too. The three
  // version bytes aren't compared.
  static bool isGif(const std::uint8_t* at) {
    return (at[0] & 0xDF) == 'G' && (at[1] & 0xDF) == 'I' && (at[2] & 0xDF) == 'F';
  }

  void readSignature() {
    if (isGif(take(6))) return;
    // Some files carry 4 bytes of other data in front of the signature.
    position_ = 4;
    // Starts over at offset 4, whatever the first take() consumed, so this second try needs a file
    // of at least 10 bytes.
    if (!isGif(take(6))) throw GIFException(kGifInvalidSignature);
  }

  // Takes the whole packed byte and uses its low three bits: 0 stands for 2 colours, 7 for 256. A
  // table cut short throws, with no partial table kept.
  std::vector<PaletteEntry> readColorMap(int sizeBits) {
    const std::size_t count = std::size_t{1} << ((sizeBits & 7) + 1);
    const std::uint8_t* at = take(count * 3);
    std::vector<PaletteEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) entries[i] = {at[3 * i], at[3 * i + 1], at[3 * i + 2]};
    return entries;
  }

  void readScreen() {
    const std::uint8_t* at = take(7);
    TGIFHeader& header = image_.header();
    header.screenWidth = word(at);
    header.screenHeight = word(at + 2);
    header.packed = at[4];
    header.backgroundIndex = at[5];
    header.aspectRatio = at[6];
    // The screen is a canvas the picture is drawn on: a few bytes can ask
    // for gigabytes of it.
    checkPixelLimit(header.screenWidth, header.screenHeight);
    if (header.packed & 0x80) header.globalColorMap.assign(readColorMap(header.packed));
  }

  // Data sub-blocks up to the zero-length one; one cut short by the end of
  // the file keeps what is there.
  template <typename Sink>
  void readSubBlocks(Sink&& sink) {
    while (!atEnd()) {
      const std::size_t length = file_[position_++];
      if (length == 0) return;
      // With a length of 200 and 50 bytes left, the sink gets those 50 and the loop ends at the
      // end of the file. If the length byte is the last one, the sink gets an empty block.
      const std::size_t n = std::min(length, left());
      if (n < length) image_.warn(kGifPrematureEnd);
      sink(file_.data() + position_, n);
      position_ += n;
    }
  }

  // One string for each sub-block, built with its length so that zero bytes inside are kept.
  void readLines(std::vector<std::string>& lines) {
    readSubBlocks([&](const std::uint8_t* data, std::size_t n) {
      lines.emplace_back(reinterpret_cast<const char*>(data), n);
    });
  }

  // Expects position_ on the introducer and leaves it after the extension. Null means an extension
  // was passed over, not that reading failed.
  std::unique_ptr<GifExtension> readExtension() {
    if (left() < 2) throw GIFException(kGifPrematureEnd);
    const std::uint8_t label = peek(1);
    switch (label) {
      case TGIFGraphicControlExtension::kLabel: {
        if (byte() != kGifExtensionIntroducer) throw GIFException(kGifInvalidIntroducer);
        ++position_;
        auto control = std::make_unique<TGIFGraphicControlExtension>();
        // Zeroed first, so fields the file is too short to hold read as 0. The six bytes are the
        // size, four of data and the terminator; they are taken as a fixed layout, whatever size
        // they state.
        std::uint8_t body[6] = {};
        const std::size_t n = std::min<std::size_t>(6, left());
        if (n < 6) image_.warn(kGifPrematureEnd);
        std::memcpy(body, file_.data() + position_, n);
        position_ += n;
        control->blockSize = body[0];
        control->packed = body[1];
        control->delay = word(body + 2);
        control->transparentIndex = body[4];
        control->terminator = body[5];
        return control;
      }
      case TGIFCommentExtension::kLabel: {
        position_ += 2;
        auto comment = std::make_unique<TGIFCommentExtension>();
        readLines(comment->lines);
        return comment;
      }
      case TGIFTextExtension::kLabel: {
        position_ += 2;
        auto text = std::make_unique<TGIFTextExtension>();
        // These 13 bytes must all be present or take() throws; a cut in the lines after them only
        // warns.
        std::memcpy(text->grid.data(), take(13), 13);
        readLines(text->lines);
        return text;
      }
      case TGIFApplicationExtension::kLabel:
        return readApplicationExtension();
      default:
        // The format lets later versions add extensions; a decoder passes
        // over the sub-blocks of one it does not know.
        position_ += 2;
        readSubBlocks([](const std::uint8_t*, std::size_t) {});
        image_.warn(kGifUnknownExtension);
        return nullptr;
    }
  }

  std::unique_ptr<GifExtension> readApplicationExtension() {
    position_ += 2;
    const std::uint8_t size = byte();
    // Sizes other than 10 and 11 cannot be read: below 10 the identifier
    // is cut, above 11 the block carries data of no known layout.
    if (size != 10 && size != 11) throw GIFException(kGifUnsupportedAppBlockSize);
    const std::string identifier(reinterpret_cast<const char*>(take(size)), size);
    if (size == 11 && (identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0")) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>();
      loop->identifier = identifier;
      readLoopBlocks(*loop);
      return loop;
    }
    auto unknown = std::make_unique<TGIFUnknownAppExtension>();
    unknown->identifier = identifier;
    readSubBlocks([&](const std::uint8_t* data, std::size_t n) {
      unknown->blocks.emplace_back(data, data + n);
    });
    return unknown;
  }

  // Stricter than readSubBlocks(): a block that runs past the end of the file throws. Of several
  // blocks of one kind, the last one counts.
  void readLoopBlocks(TGIFAppExtNSLoop& loop) {
    while (true) {
      const std::size_t length = byte();
      if (length == 0) return;
      // Where the next block starts by the stated length, so surplus bytes and kinds not handled
      // here are skipped.
      const std::size_t end = position_ + length;
      const std::uint8_t kind = byte() & 7;
      if (kind == 1) {
        // The kind byte and a two-byte count: the block 3, 1, 5, 0 sets loops to 5. The buffer
        // size below needs four bytes after its kind, hence 5.
        if (length < 3) throw GIFException(kGifInvalidData);
        loop.loops = word(take(2));
        loop.hasLoops = true;
      } else if (kind == 2) {
        if (length < 5) throw GIFException(kGifInvalidData);
        const std::uint8_t* at = take(4);
        loop.bufferSize =
            static_cast<std::uint32_t>(word(at)) | static_cast<std::uint32_t>(word(at + 2)) << 16;
        loop.hasBufferSize = true;
      }
      // Checked before position_ moves, to keep it within the file.
      if (end > file_.size()) throw GIFException(kGifPrematureEnd);
      position_ = end;
    }
  }

  void readFrame() {
    auto frame = std::make_unique<TGIFSubImage>();
    while (!atEnd() && peek() == kGifExtensionIntroducer) {
      if (auto extension = readExtension()) frame->addExtension(std::move(extension));
    }
    if (!atEnd() && peek() != kGifImageSeparator && peek() != kGifTrailer)
      image_.warn(kGifInvalidIntroducer);
    // Extensions with no picture after them still become a frame, without pixels, so that a loop
    // count or comment among them isn't lost. A zero byte is left for the caller's skipZeros().
    if (atEnd() || peek() == kGifTrailer || peek() == 0) {
      image_.frames().push_back(std::move(frame));
      return;
    }
    // The first of the ten bytes is the separator, so the fields start at offset 1.
    const std::uint8_t* at = take(10);
    GifImageDescriptor& d = frame->descriptor;
    d.left = word(at + 1);
    d.top = word(at + 3);
    d.width = word(at + 5);
    d.height = word(at + 7);
    d.packed = at[9];
    if (d.width == 0 || d.height == 0) {
      d.width = image_.header().screenWidth;
      d.height = image_.header().screenHeight;
      image_.warn(kGifScreenSizeExceeded);
    }
    if (d.packed & 0x80) frame->localColorMap.assign(readColorMap(d.packed));
    readImageData(*frame);
    // Added only once its pixels are read: a throw on the way leaves the image without this frame.
    image_.frames().push_back(std::move(frame));
  }

  void readImageData(TGIFSubImage& frame) {
    checkPixelLimit(frame.descriptor.width, frame.descriptor.height);
    // Every frame is composited onto a canvas of its own: the canvases of
    // all frames together are held to the pixel limit before this one's
    // pixels take any memory.
    const TGIFHeader& header = image_.header();
    const bool screenSized = header.screenWidth > 0 && header.screenHeight > 0;
    // Counts the canvas, not the frame's rectangle: two frames of 10 x 10 on a 1000 x 1000 screen
    // use up 2,000,000 pixels. Without a screen size, the frame's own size stands in.
    canvases_.add(screenSized ? header.screenWidth : frame.descriptor.width,
                  screenSized ? header.screenHeight : frame.descriptor.height);
    const std::uint64_t bytes = std::uint64_t{frame.descriptor.width} * frame.descriptor.height;
    // Subtracting from the limit avoids a sum that could overflow. pixelBytes_ grows only after
    // passing this test, which keeps it within the limit.
    if (bytes > image_.pixelLimit() - pixelBytes_) throw GIFException(kGifAllocationFailed);
    pixelBytes_ += bytes;
    const TGIFGraphicControlExtension* control = frame.graphicControl();
    // Pixels that damaged or missing data never reaches keep this value, so they show as
    // transparent where the frame has a transparent index, else as colour 0.
    const std::uint8_t fill = frame.transparent() ? control->transparentIndex : 0;
    frame.setSize(frame.descriptor.width, frame.descriptor.height, fill);
    if (atEnd()) return;
    const int minCodeSize = file_[position_++];
    if (minCodeSize > LzwDecoder::kMaxMinCodeSize) throw GIFException(kGifInvalidCodeSize);

    LzwDecoder decoder(file_, position_, minCodeSize, image_);
    const std::size_t width = frame.descriptor.width;
    const int height = frame.descriptor.height;
    std::uint8_t* pixels = frame.pixels().data();
    // Interlaced rows come in four passes. For a height of 10 they are rows 0 and 8, then 4, then
    // 2 and 6, then 1, 3, 5, 7 and 9. A short read ends all passes, and the rows not reached keep
    // the fill.
    if (frame.descriptor.packed & 0x40) {
      static constexpr int kStart[4] = {0, 4, 2, 1};
      static constexpr int kStep[4] = {8, 8, 4, 2};
      bool stopped = false;
      for (int pass = 0; pass < 4 && !stopped; ++pass)
        for (int y = kStart[pass]; y < height && !stopped; y += kStep[pass])
          stopped = decoder.read(pixels + static_cast<std::size_t>(y) * width, width) < width;
    } else {
      decoder.read(pixels, frame.pixels().size());
    }
    std::uint8_t discarded;
    decoder.read(&discarded, 1);
    // Data left over after the last pixel must not be taken for blocks.
    decoder.skipRest();
    // The decoder walked the sub-blocks by itself; block reading goes on where it ended.
    position_ = decoder.position();
  }

  // Whether read() would read another image from here: past extensions
  // and the frames that have none, as read() and readFrame() go.
  bool imageFollows() {
    for (;;) {
      skipZeros();
      if (atEnd() || peek() == kGifTrailer) return false;
      if (peek() != kGifExtensionIntroducer && peek() != kGifImageSeparator) return false;
      while (!atEnd() && peek() == kGifExtensionIntroducer) readExtension();
      if (atEnd() || peek() == kGifTrailer) return false;
      // A zero here ends a frame of extensions only, so the search goes round again. Other bytes
      // count as an image, since readFrame() would read a descriptor from them.
      if (peek() != 0) return true;
    }
  }

  std::span<const std::uint8_t> file_;
  TGIFImage& image_;
  std::size_t position_ = 0;
  // Pixel bytes of all frames so far, one per pixel, held against the image's pixelLimit().
  std::uint64_t pixelBytes_ = 0;
  FramePixelBudget canvases_;
};

}  // namespace

void readGif(std::span<const std::uint8_t> file, TGIFImage& image) {
  GifReader(file, image).read();
}

bool readGifFirstFrame(std::span<const std::uint8_t> file, TGIFImage& image) {
  return GifReader(file, image).readFirst();
}

}  // namespace pixmend
