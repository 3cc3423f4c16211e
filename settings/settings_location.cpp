/*
 * Derives from the executable's path where the settings file and the manual are, and makes a
 * missing folder before a file goes into it. The two lookups try the path from besideExecutable
 * first and fall back to another place; they return a path and create nothing. ensureParentFolder
 * is the one function here that changes the disk.
 */
#include "settings/settings_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/error.h"

namespace pixmend {

std::string besideExecutable(const std::string& executable, const std::string& extension) {
  std::filesystem::path path(executable);
  path.replace_extension(extension);
  return path.string();
}

std::string helpDocumentPath(const std::string& executable, const std::string& installedFolder) {
  const std::string beside = besideExecutable(executable, ".pdf");
  std::error_code error;
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  const std::filesystem::path installed =
      (std::filesystem::path(executable).parent_path() / installedFolder / "pixmend.pdf")
          .lexically_normal();
  // An empty installedFolder would name pixmend.pdf in the executable's own folder, so it turns
  // this lookup off.
  if (!installedFolder.empty() && std::filesystem::is_regular_file(installed, error)) {
    return installed.string();
  }
  return beside;
}

std::string settingsFilePath(const std::string& executable) {
  const std::string beside = besideExecutable(executable, ".ini");
  const std::filesystem::path folder = std::filesystem::path(beside).parent_path();
  if (!executable.empty() && !folder.empty() && ::access(folder.c_str(), W_OK) == 0) {
    // A read-only file in a writable folder is still replaced by the save.
    return beside;
  }
  std::filesystem::path config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // With HOME unset as well, the path is relative: .config/pixmend/pixmend.ini under the current
    // directory.
    config = std::filesystem::path(home != nullptr ? home : "") / ".config";
  }
  return (config / "pixmend" / "pixmend.ini").string();
}

void ensureParentFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Error(folder.string() + ": " + error.message());
}

}  // namespace pixmend
