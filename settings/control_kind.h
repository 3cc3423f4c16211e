#pragma once

#include <cstdint>

namespace pixmend {

// The kinds of controls whose state a window stores. A window's settings
// component stores the kinds in its set (all of them unless told otherwise).
enum class ControlKind : int {
  ccEdit,
  ccCheckBox,
  ccRadioButton,
  ccRadioGroup,
  ccListBox,
  ccComboBox,
  ccColor,
  ccHotKey,
};

using ControlKinds = std::uint32_t;
constexpr ControlKinds kindBit(ControlKind kind) {
  return ControlKinds{1} << static_cast<int>(kind);
}
inline constexpr ControlKinds kAllControlKinds = (ControlKinds{1} << 8) - 1;

}  // namespace pixmend
