#pragma once

#include <cstddef>

namespace pixmend {

// A member that every row of a table must set. It has no default, so a row
// that leaves it out does not compile; a plain member would silently take
// zero, which is a valid enumerator or a null pointer.
template <typename T>
class RequiredField {
 public:
  // Not explicit, so that rows set it like a plain value.
  constexpr RequiredField(T given) : value_(given) {}
  RequiredField(std::nullptr_t) = delete;

  constexpr T value() const { return value_; }

 private:
  T value_;
};

}  // namespace pixmend
