/*
 * Embeds a block of version details in the program, and reads or writes such blocks as bytes. A
 * block is a marker, then keys and values that each end in a zero byte, then an empty key. Both
 * the writer and the search get the marker from versionResourceMarker().
 */
#include "core/version_resource.h"

#include <algorithm>

namespace pixmend {

namespace {

// The block this program carries. The translation is Japanese (0x0411) in
// UTF-8 (code page 65001, 0xFDE9).
#define PIXMEND_VALUE(key, value) key "\0" value "\0"
// Nothing refers to this array, so the attribute keeps it in the program. A value ends at its
// first zero byte; the translation's four bytes contain none.
[[gnu::used]] const char kOwnVersionResource[] =
    "\x7F"
    "PXVRES" PIXMEND_VALUE("\\VarFileInfo\\Translation", "\x11\x04\xE9\xFD")
        PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\CompanyName", "Pixmend") PIXMEND_VALUE(
            "\\StringFileInfo\\0411FDE9\\FileDescription", "Pixmend image viewer and resizer")
            PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\FileVersion", PIXMEND_VERSION)
                PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\InternalName", "pixmend")
                    PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\OriginalFilename", "pixmend")
                        PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\ProductName", "Pixmend")
                            PIXMEND_VALUE("\\StringFileInfo\\0411FDE9\\ProductVersion",
                                          PIXMEND_VERSION) "\0";
#undef PIXMEND_VALUE

constexpr unsigned char kMaskedMarker[] = {0x7F ^ 0x5A, 'P' ^ 0x5A, 'X' ^ 0x5A, 'V' ^ 0x5A,
                                           'R' ^ 0x5A,  'E' ^ 0x5A, 'S' ^ 0x5A};

}  // namespace

std::string versionResourceMarker() {
  // Read through volatile so that the compiler cannot fold the plain marker
  // into the code, where a search would find it.
  volatile unsigned char key = 0x5A;
  std::string marker;
  for (unsigned char c : kMaskedMarker) marker.push_back(static_cast<char>(c ^ key));
  return marker;
}

// The first match wins. The pointer leads into this object's own pairs, and is null when the key
// is absent.
const std::string* VersionResource::find(const std::string& key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return &v;
  return nullptr;
}

std::vector<std::uint8_t> VersionResource::block() const {
  const std::string marker = versionResourceMarker();
  std::vector<std::uint8_t> out(marker.begin(), marker.end());
  for (const auto& [k, v] : values_) {
    out.insert(out.end(), k.begin(), k.end());
    out.push_back(0);
    out.insert(out.end(), v.begin(), v.end());
    out.push_back(0);
  }
  // A zero where a key would start ends the block, so an empty key among the pairs would end it
  // early.
  out.push_back(0);
  return out;
}

VersionResource findVersionResource(std::span<const std::uint8_t> file) {
  const std::string marker = versionResourceMarker();
  auto from = file.begin();
  while (true) {
    const auto hit = std::search(from, file.end(), marker.begin(), marker.end());
    if (hit == file.end()) return {};
    // Parse key/value pairs up to the empty key; a block cut short is no block.
    VersionResource resource;
    auto p = hit + static_cast<std::ptrdiff_t>(marker.size());
    bool complete = false;
    while (p != file.end()) {
      if (*p == 0) {
        complete = true;
        break;
      }
      const auto keyEnd = std::find(p, file.end(), 0);
      // Leaving the loop here keeps complete false, so the pairs read so far are dropped.
      if (keyEnd == file.end()) break;
      const auto valueEnd = std::find(keyEnd + 1, file.end(), 0);
      if (valueEnd == file.end()) break;
      resource.add(std::string(p, keyEnd), std::string(keyEnd + 1, valueEnd));
      p = valueEnd + 1;
    }
    if (complete && !resource.empty()) return resource;
    // Only one byte on, so a marker inside the rejected stretch is still found.
    from = hit + 1;
  }
}

}  // namespace pixmend
