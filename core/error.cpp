/*
 * Fixes the out-of-memory text and stores a file error's errno beside its message.
 */
#include "core/error.h"

namespace pixmend {

OutOfMemoryError::OutOfMemoryError() : Error(kOutOfMemoryMessage) {}

FileError::FileError(const std::string& message, int errorNumber)
    : Error(message), errorNumber_(errorNumber) {}

}  // namespace pixmend
