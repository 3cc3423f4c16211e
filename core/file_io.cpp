#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/error.h"
#include "core/file_utilities.h"
#include "core/out_of_memory.h"

namespace pixmend {

File openForReading(const std::string& path, std::uint64_t& size) {
  File file(std::fopen(path.c_str(), "rb"));
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0) throwCannotOpen(path);
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    throwCannotOpen(path);
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::uint64_t size = 0;
  const File file = openForReading(path, size);
  std::vector<std::uint8_t> bytes;
  withOutOfMemoryError([&] { bytes.reserve(size); });
  std::uint8_t buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  if (std::ferror(file.get())) throwCannotOpen(path);
  return bytes;
}

PixelMemory readFileBlock(const std::string& path) {
  std::uint64_t size = 0;
  const File file = openForReading(path, size);
  PixelMemory block(static_cast<std::size_t>(size));
  const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
  // A file that changed size while being read is read again the plain way.
  if (std::ferror(file.get())) throwCannotOpen(path);
  if (got != block.size() || std::fgetc(file.get()) != EOF) {
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    PixelMemory copy(bytes.size());
    if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
  }
  return block;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throwCannotOpen(path);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    throwCannotWrite(path);
  if (std::fflush(file.get()) != 0) throwCannotWrite(path);
  std::FILE* raw = file.release();
  if (std::fclose(raw) != 0) throwCannotWrite(path);
}

void writeFileAtomically(const std::string& target,
                         const std::function<void(const std::string& temporaryPath)>& write) {
  const std::string folder = folderOf(target);
  std::string pattern = joinPath(folder.empty() ? "." : folder, ".pixmend-XXXXXX");
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throwCannotOpen(target);
  close(fd);
  const std::string temporary = pattern;
  try {
    write(temporary);
    // mkstemp makes the file private; give it the usual permissions. The
    // mask can only be read by setting it, which would race with writes on
    // other threads: read it once.
    static const mode_t mask = [] {
      const mode_t current = umask(0);
      umask(current);
      return current;
    }();
    struct stat existing {};
    const mode_t mode =
        stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    chmod(temporary.c_str(), mode);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) throwCannotWrite(target);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
}

void throwCannotOpen(const std::string& path) {
  const int reason = errno;  // before building the text can change it
  throw FileError("ファイル " + path + " を開けません", reason);
}

void throwCannotWrite(const std::string& path) {
  const int reason = errno;
  throw FileError("ファイル " + path + " に書き込めません", reason);
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void createFolders(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  // Whatever the call said, the folder must now be there: a file of that
  // name, or one in place of a folder above it, is no folder.
  if (!std::filesystem::is_directory(path, ignored))
    throw Error("フォルダ " + path + " を作成できません");
}

}  // namespace pixmend
