/*
 * Copies a window's placement and control values to and from one section of the settings file.
 * Loading parses the file and hands it to read; saving parses the file as it stands, lets write
 * change that copy and stores it again. Both directions walk the section's settings in table order
 * and pass each through storedControl, so the same controls are chosen for reading and writing.
 */
#include "settings/auto_ini.h"

#include <algorithm>
#include <utility>

namespace pixmend {
namespace {

// The value setting reads from the file, current when the key is missing or
// does not parse.
int readValue(const IniFile& file, const std::string& section, const Setting& setting,
              int current) {
  const std::string key(setting.key);
  switch (setting.kind) {
    case ControlKind::ccCheckBox:
      return file.readBool(section, key, current != 0) ? 1 : 0;
    case ControlKind::ccEdit:
    case ControlKind::ccComboBox:
      // A missing key gives current, which is clamped as well, so a control outside the range is
      // moved into it even then.
      return std::clamp(file.readInteger(section, key, current), setting.minimum, setting.maximum);
    case ControlKind::ccRadioGroup: {
      // A stored index that names none of the items (a hand-edited or
      // damaged file) reads as the default: the first item where the group
      // starts with a choice, so a mode is never "none"; no choice where it
      // starts without one (a pick cleared after use).
      const int index = file.readInteger(section, key, current);
      // The check covers the fallback too: with no key and nothing chosen, current is -1 and the
      // result is defaultValue.
      return index >= 0 && index < static_cast<int>(setting.items.size()) ? index
                                                                          : setting.defaultValue;
    }
    case ControlKind::ccColor: {
      const int value = file.readInteger(section, key, current);
      // Accepts 0 to 16777215, the values that fit in 24 bits; anything else gives defaultValue,
      // not the nearest limit.
      return value >= 0 && value <= 0xFFFFFF ? value : setting.defaultValue;
    }
    default:
      return current;
  }
}

void writeValue(IniFile& file, const std::string& section, const Setting& setting, int value) {
  if (setting.kind == ControlKind::ccCheckBox) {
    file.writeBool(section, setting.key, value != 0);
  } else {
    file.writeInteger(section, setting.key, value);
  }
}

}  // namespace

AutoIniOptions sectionOptions(std::string_view section) {
  for (const SettingSection& s : kSettingSections) {
    if (s.name == section) {
      return AutoIniOptions{std::string(section), s.checkWinState, s.checkWinSize};
    }
  }
  // A section outside the table gets the defaults of AutoIniOptions: placement and size stored,
  // and all kinds of controls.
  return AutoIniOptions{std::string(section)};
}

TAutoIni::TAutoIni(std::string path, AutoIniOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

SettingsControl* TAutoIni::storedControl(const Setting& setting,
                                         const SettingsWindow& window) const {
  if ((options_.checkControls & kindBit(setting.kind)) == 0) return nullptr;
  SettingsControl* control = window.control(setting.key);
  if (control == nullptr || (options_.checkTag && control->tag() != options_.enableTag)) {
    return nullptr;
  }
  return control;
}

// The file is parsed in full before read touches window, so a failure to read it leaves the window
// as it was.
void TAutoIni::load(SettingsWindow& window) const { read(IniFile::load(path_), window); }

void TAutoIni::save(const SettingsWindow& window) const {
  // Starts from the file's present content because save replaces the whole file; an empty IniFile
  // here would drop the other sections.
  IniFile file = IniFile::load(path_);
  write(file, window);
  file.save(path_);
}

void TAutoIni::read(const IniFile& file, SettingsWindow& window) const {
  const std::string& section = options_.section;
  if (options_.checkWinState) {
    const std::string name = window.name();
    // A missing Top or Left gives 0, while a missing size keeps the window's present one.
    const int top = file.readInteger(section, name + "Top", 0);
    const int left = file.readInteger(section, name + "Left", 0);
    int height = window.height();
    int width = window.width();
    if (options_.checkWinSize) {
      height = file.readInteger(section, name + "height", height);
      width = file.readInteger(section, name + "width", width);
    }
    window.setPlacement(top, left, height, width);
  }
  for (const Setting& setting : settingsOf(section)) {
    if (SettingsControl* control = storedControl(setting, window)) {
      // The fallback is taken just before setValue, so a control changed by the handlers of an
      // earlier one falls back on its changed value.
      control->setValue(readValue(file, section, setting, control->value()));
    }
  }
}

void TAutoIni::write(IniFile& file, const SettingsWindow& window) const {
  const std::string& section = options_.section;
  if (options_.checkWinState) {
    const std::string name = window.name();
    file.writeInteger(section, name + "Top", window.top());
    file.writeInteger(section, name + "Left", window.left());
    if (options_.checkWinSize) {
      file.writeInteger(section, name + "height", window.height());
      file.writeInteger(section, name + "width", window.width());
    }
  }
  for (const Setting& setting : settingsOf(section)) {
    if (const SettingsControl* control = storedControl(setting, window)) {
      writeValue(file, section, setting, control->value());
    }
  }
}

}  // namespace pixmend
