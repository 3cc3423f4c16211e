#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/error.h"

namespace pixmend {

// Runs allocate() and returns what it returns. An allocation that fails inside
// it leaves as OutOfMemoryError, so the user sees the program's own message
// instead of the library's; a size no container can hold (std::length_error)
// is the same failure. Every other exception passes through unchanged.
template <typename Allocate>
std::invoke_result_t<Allocate> withOutOfMemoryError(Allocate&& allocate) {
  try {
    return std::forward<Allocate>(allocate)();
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError();
  } catch (const std::length_error&) {
    throw OutOfMemoryError();
  }
}

}  // namespace pixmend
