#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pixmend {

// The bytes of a zlib stream that a chunk holds whole (a compressed text or
// an ICC profile), or nullopt when the stream is damaged, ends early, asks
// for a preset dictionary or inflates to more than `limit` bytes. Such data
// is metadata: refusing it never stops the picture from being read.
std::optional<std::vector<std::uint8_t>> inflateChunkData(std::span<const std::uint8_t> compressed,
                                                          std::size_t limit);

// A zlib stream of the bytes, for a chunk that holds them compressed.
std::vector<std::uint8_t> deflateChunkData(std::span<const std::uint8_t> bytes);

}  // namespace pixmend
