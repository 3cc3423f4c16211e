/*
 * Completes a code stream: finish passes the leftover bits on as bytes, so it must run before the
 * flush that writes the last, partly filled sub-block.
 */
#include "formats/gif/gif_writer.h"

namespace pixmend {

void TGIFWriter::flush() {
  if (count_ == 0) return;
  buffer_[0] = static_cast<std::uint8_t>(count_);
  out_.insert(out_.end(), buffer_.begin(), buffer_.begin() + count_ + 1);
  count_ = 0;
}

void GifCodePacker::finish() {
  while (pending_ > 0) {
    writer_.put(static_cast<std::uint8_t>(accumulator_));
    accumulator_ >>= 8;
    pending_ -= 8;
  }
  accumulator_ = 0;
  pending_ = 0;
}

}  // namespace pixmend
