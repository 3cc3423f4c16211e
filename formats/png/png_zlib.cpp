/*
 * Unpacks and packs zlib data held whole in memory. Unpacking collects the output in small steps,
 * as its size is not known beforehand, and answers bad data with nullopt. Packing reserves the
 * worst case up front, compresses in one call and throws on failure.
 */
#include "formats/png/png_zlib.h"

#include <zlib.h>

#include "core/out_of_memory.h"
#include "formats/png/png_errors.h"

namespace pixmend {

namespace {

// Ties inflateEnd to scope, so each early return frees zlib's state. Copying is barred because
// that state points back to its z_stream.
struct InflateStream {
  z_stream z{};
  bool open = false;
  InflateStream() { open = inflateInit(&z) == Z_OK; }
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> inflateChunkData(std::span<const std::uint8_t> compressed,
                                                          std::size_t limit) {
  InflateStream inflater;
  if (!inflater.open) return std::nullopt;
  z_stream& z = inflater.z;
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  std::vector<std::uint8_t> inflated;
  for (;;) {
    std::uint8_t step[256];
    z.next_out = step;
    z.avail_out = sizeof step;
    const int result = inflate(&z, Z_NO_FLUSH);
    // Input that ends early lands here too: with nothing left to consume, inflate returns the
    // negative Z_BUF_ERROR, so the loop cannot spin.
    if (result < 0 || result == Z_NEED_DICT) return std::nullopt;
    inflated.insert(inflated.end(), step, step + (sizeof step - z.avail_out));
    if (result == Z_STREAM_END) break;
    if (inflated.size() > limit) return std::nullopt;
  }
  return inflated;
}

std::vector<std::uint8_t> deflateChunkData(std::span<const std::uint8_t> bytes) {
  // Goes in as the buffer's capacity and comes back from compress2 as the length really used,
  // hence the resize below.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> compressed =
      withOutOfMemoryError([size] { return std::vector<std::uint8_t>(size); });
  const int result = compress2(compressed.data(), &size, bytes.data(),
                               static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  if (result == Z_MEM_ERROR) throw OutOfMemoryError();
  if (result != Z_OK) throw EPNGZLIBError(result);
  compressed.resize(size);
  return compressed;
}

}  // namespace pixmend
