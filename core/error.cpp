#include "core/error.h"

namespace pixmend {

OutOfMemoryError::OutOfMemoryError() : Error(kOutOfMemoryMessage) {}

}  // namespace pixmend
