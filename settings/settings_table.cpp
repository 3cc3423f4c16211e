#include "settings/settings_table.h"

namespace pixmend {
namespace {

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
                       row.kind == ControlKind::ccRadioGroup;
    if (!built || !holds(row, row.defaultValue)) return false;
    if (row.kind == ControlKind::ccRadioGroup && row.items.empty()) return false;
  }
  return true;
}

static_assert(settingsTableIsSound());

}  // namespace
}  // namespace pixmend
