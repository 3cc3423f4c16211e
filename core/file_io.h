#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/pixel_memory.h"

namespace pixmend {

// A file of the C library, closed when it goes.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The ordinary file at path opened for reading, and its size in bytes; a
// folder, device or missing file is the FileError of throwCannotOpen.
File openForReading(const std::string& path, std::uint64_t& size);

// The whole content of a file; an Error naming the file when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

// The same in a PixelMemory block, for files of several MiB that are read
// whole and dropped soon (a big photo): the block comes on huge pages or from
// one freed before, where a fresh vector would pay a page fault every 4 KiB.
PixelMemory readFileBlock(const std::string& path);

// Writes bytes to path, replacing what was there.
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

// Writes target through a temporary file in the same folder: `write` is
// given the temporary path, and only when it returns is the temporary file
// renamed over target. On any failure the temporary file is removed and an
// existing target is left untouched.
void writeFileAtomically(const std::string& target,
                         const std::function<void(const std::string& temporaryPath)>& write);

bool fileExists(const std::string& path);

// Makes the folder at path with every missing folder above it, as
// "mkdir -p" does; nothing when it is there already. An Error naming the
// folder when it cannot be made (a file in the way, no permission).
void createFolders(const std::string& path);

// The FileError of a file that cannot be opened or read ("ファイル <path>
// を開けません") or written ("ファイル <path> に書き込めません"), carrying
// errno as it stands: call right after the system call that failed.
[[noreturn]] void throwCannotOpen(const std::string& path);
[[noreturn]] void throwCannotWrite(const std::string& path);

}  // namespace pixmend
