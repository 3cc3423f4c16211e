#include "settings/settings_table.h"

namespace pixmend {
namespace {

// Whether value is one the setting can hold: a check box's 0 or 1, an
// edit's number within its range, a radio group's item or -1, a colour's
// value (red in the low byte, no top byte), a number box's number within its
// range.
constexpr bool holds(const Setting& setting, int value) {
  switch (setting.kind) {
    case ControlKind::ccCheckBox:
      return value == 0 || value == 1;
    case ControlKind::ccEdit:
    case ControlKind::ccComboBox:
      return value >= setting.minimum && value <= setting.maximum;
    case ControlKind::ccRadioGroup:
      return value >= -1 && value < static_cast<int>(setting.items.size());
    case ControlKind::ccColor:
      return value >= 0 && value <= 0xFFFFFF;
    default:
      return false;
  }
}

// The table's own rules, checked when it is compiled: each section's rows lie
// together and belong to a window, a key appears once in its section, each
// row is of a kind a window builds, and every default is a value its control
// can hold.
constexpr bool settingsTableIsSound() {
  for (const Setting& row : kSettingsTable) {
    if (std::none_of(std::begin(kSettingSections), std::end(kSettingSections),
                     [&](const SettingSection& s) { return s.name == row.section; })) {
      return false;
    }
    const std::span<const Setting> section = settingsOf(row.section);
    if (&row < section.data() || &row >= section.data() + section.size()) return false;
    if (std::count_if(section.begin(), section.end(),
                      [&](const Setting& s) { return s.key == row.key; }) != 1) {
      return false;
    }
    const bool built = row.kind == ControlKind::ccCheckBox || row.kind == ControlKind::ccEdit ||
                       row.kind == ControlKind::ccRadioGroup || row.kind == ControlKind::ccColor ||
                       row.kind == ControlKind::ccComboBox;
    if (!built || !holds(row, row.defaultValue)) return false;
    if (row.kind == ControlKind::ccRadioGroup && row.items.empty()) return false;
    // A number box shows its minimum by name, as the first of its list.
    if (row.kind == ControlKind::ccComboBox &&
        (row.items.empty() || row.minimumText.empty() || row.items.front() != row.minimumText)) {
      return false;
    }
  }
  return true;
}

static_assert(settingsTableIsSound());

}  // namespace
}  // namespace pixmend
