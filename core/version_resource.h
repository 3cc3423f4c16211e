#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pixmend {

// The version resource of a file: named values, as an executable of this
// program carries them. Every program linked with the core library carries
// one block whose values come from the build (the project version).
//
// Form of the block: the marker (versionResourceMarker()), then pairs of a
// key and a value, each ending in a 0 byte, then an empty key. The value of
// "\VarFileInfo\Translation" is 4 bytes: the language in the low 16 bits and
// the code page in the high 16 bits, little-endian.
class VersionResource {
 public:
  bool empty() const { return values_.empty(); }
  const std::string* find(const std::string& key) const;
  void add(std::string key, std::string value) {
    values_.emplace_back(std::move(key), std::move(value));
  }
  // The block as it stands in a file.
  std::vector<std::uint8_t> block() const;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// The marker that starts a block. It is kept masked in the program so that
// the marker's bytes stand only at the start of the real block.
std::string versionResourceMarker();

// The first well-formed block in a file's bytes; empty when there is none.
VersionResource findVersionResource(std::span<const std::uint8_t> file);

}  // namespace pixmend
