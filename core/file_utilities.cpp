/*
 * Lists files by wildcard, reads one string from a file's version resource, and takes paths apart.
 * The path helpers work on the text alone, cutting at the last slash, and build on each other:
 * baseNameOf uses extensionOf, which uses fileNameOf. executablePath asks the system instead.
 */
#include "core/file_utilities.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/error.h"
#include "core/file_io.h"
#include "core/version_resource.h"

namespace pixmend {

void findFiles(const std::string& mask, unsigned attributes, std::vector<std::string>& list) {
  const auto slash = mask.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  if (pattern == "*.*") pattern = "*";  // every name, with or without a dot

  struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
  };
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Without flags the match is case-sensitive and "*" also takes a leading dot, so hidden names
    // are sorted out separately below.
    if (fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
    const std::string path = folder + entry->d_name;
    struct stat info {};
    // stat follows symbolic links: a link counts as what it points to, and a dangling one is
    // skipped.
    if (stat(path.c_str(), &info) != 0) continue;
    const bool hidden = name.front() == '.';
    if (hidden && (attributes & kAttributeHidden) == 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if ((attributes & kAttributeDirectory) == 0) continue;
    } else if (!S_ISREG(info.st_mode)) {
      continue;  // devices, pipes and sockets are no image files
    }
    list.push_back(path);
  }
}

namespace {

constexpr std::array<std::string_view, 8> kVersionKeys = {
    "\\CompanyName",    "\\FileDescription",  "\\FileVersion", "\\InternalName",
    "\\LegalCopyright", "\\OriginalFilename", "\\ProductName", "\\ProductVersion",
};

}  // namespace

// An unreadable file or one without a usable resource gives "unidentified"; a missing or empty
// string gives the key's name with "None".
std::string versionString(const std::string& file, int keyIndex) {
  std::string result = "unidentified";
  std::vector<std::uint8_t> bytes;
  try {
    bytes = readFileBytes(file);
  } catch (const Error&) {
    return result;
  }
  const VersionResource resource = findVersionResource(bytes);
  if (resource.empty()) return result;
  const std::string* translation = resource.find("\\VarFileInfo\\Translation");
  if (translation == nullptr || translation->size() < 4) return "unidentified";
  const auto* t = reinterpret_cast<const std::uint8_t*>(translation->data());
  // Read low byte first, then the two halves swap places: bytes 11 04 B0 04 give 04B00411, and the
  // lookup uses "041104B0".
  const std::uint32_t value = std::uint32_t{t[0]} | std::uint32_t{t[1]} << 8 |
                              std::uint32_t{t[2]} << 16 | std::uint32_t{t[3]} << 24;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", value);
  const std::string language = std::string(digits + 4, 4) + std::string(digits, 4);
  // An index outside 0 to 7 falls back to FileVersion.
  const std::string_view key = kVersionKeys[(keyIndex >= 0 && keyIndex <= 7) ? keyIndex : 2];
  const std::string* found = resource.find("\\StringFileInfo\\" + language + std::string(key));
  const std::string name(key.substr(1));
  if (found != nullptr && !found->empty()) return name + " : " + *found;
  return name + " : None";
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // The root keeps its slash, since an empty result means the path names no folder.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string extensionOf(const std::string& path) {
  // Cutting the folder off first keeps its dots out: "a.b/c" has no extension. The name ".profile"
  // is all extension, so its base name is empty.
  const std::string name = fileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string baseNameOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  return name.substr(0, name.size() - extensionOf(name).size());
}

std::string executablePath() {
  std::array<char, 4096> buffer{};
  // readlink adds no terminating null, so the returned length sets the string's end.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace pixmend
