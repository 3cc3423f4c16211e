#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pixmend {

// A memory size as the user types it: a whole number, then optionally a unit
// K, M or G (1024-based, in any case, optionally followed by "B" or "iB":
// "512", "512M", "512mb", "2GiB", "300000k"). A bare number is megabytes.
// The size in bytes; nothing for zero, a sign, a fraction, spaces, an unknown
// unit or a size beyond std::size_t.
std::optional<std::size_t> parseMemorySize(std::string_view text);

}  // namespace pixmend
