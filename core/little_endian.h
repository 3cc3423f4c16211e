#pragma once

#include <cstdint>

namespace pixmend {

// Stores v at p as 2 or 4 bytes, the lowest first, as BMP headers hold them.
inline void putLittleEndian16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putLittleEndian32(std::uint8_t* p, std::uint32_t v) {
  putLittleEndian16(p, v);
  putLittleEndian16(p + 2, v >> 16);
}

}  // namespace pixmend
