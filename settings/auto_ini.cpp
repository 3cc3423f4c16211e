#include "settings/auto_ini.h"

#include <algorithm>
#include <utility>

namespace pixmend {

TAutoIni::TAutoIni(std::string path, AutoIniOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

bool TAutoIni::stored(ControlKind kind) const {
  return kind != ControlKind::Other && (options_.checkControls & kindBit(kind)) != 0;
}

void TAutoIni::load(SettingsWindow& window) const { read(IniFile::load(path_), window); }

void TAutoIni::save(const SettingsWindow& window) const {
  IniFile file = IniFile::load(path_);
  write(file, window);
  file.save(path_);
}

void TAutoIni::read(const IniFile& file, SettingsWindow& window) const {
  const std::string& section = options_.section;
  if (options_.checkWinState) {
    const std::string name = window.name();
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
  readControls(file, window.controls());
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
  writeControls(file, window.controls());
}

void TAutoIni::readControls(const IniFile& file,
                            const std::vector<SettingsControl*>& controls) const {
  const std::string& section = options_.section;
  for (SettingsControl* control : controls) {
    if (options_.checkTag && control->tag() != options_.enableTag) continue;
    const ControlKind kind = control->kind();
    if (!stored(kind)) {
      readControls(file, control->children());
      continue;
    }
    const std::string key = control->name();
    if (key.empty()) continue;
    switch (kind) {
      case ControlKind::ccEdit:
        control->setText(file.readString(section, key, control->text()));
        break;
      case ControlKind::ccCheckBox:
      case ControlKind::ccRadioButton:
        control->setChecked(file.readBool(section, key, control->checked()));
        break;
      case ControlKind::ccRadioGroup: {
        // A stored index that names none of the items (a hand-edited or
        // damaged file) is read as the first item where the group starts with
        // a choice, so a mode is never "none"; a group that starts without one
        // (a pick cleared after use) reads it as no choice.
        const int index = file.readInteger(section, key, control->itemIndex());
        const int fallback = control->itemIndex() >= 0 ? 0 : -1;
        control->setItemIndex(index >= 0 && index < control->itemCount() ? index : fallback);
        break;
      }
      case ControlKind::ccListBox:
      case ControlKind::ccComboBox: {
        const int index = file.readInteger(section, key, control->itemIndex());
        control->setItemIndex(std::clamp(index, -1, control->itemCount() - 1));
        break;
      }
      case ControlKind::ccColor:
      case ControlKind::ccHotKey:
        control->setInteger(file.readInteger(section, key, control->integer()));
        break;
      case ControlKind::Other:
        break;
    }
  }
}

void TAutoIni::writeControls(IniFile& file, const std::vector<SettingsControl*>& controls) const {
  const std::string& section = options_.section;
  for (const SettingsControl* control : controls) {
    if (options_.checkTag && control->tag() != options_.enableTag) continue;
    const ControlKind kind = control->kind();
    if (!stored(kind)) {
      writeControls(file, control->children());
      continue;
    }
    const std::string key = control->name();
    if (key.empty()) continue;
    switch (kind) {
      case ControlKind::ccEdit:
        file.writeString(section, key, control->text());
        break;
      case ControlKind::ccCheckBox:
      case ControlKind::ccRadioButton:
        file.writeBool(section, key, control->checked());
        break;
      case ControlKind::ccRadioGroup:
      case ControlKind::ccListBox:
      case ControlKind::ccComboBox:
        file.writeInteger(section, key, control->itemIndex());
        break;
      case ControlKind::ccColor:
      case ControlKind::ccHotKey:
        file.writeInteger(section, key, control->integer());
        break;
      case ControlKind::Other:
        break;
    }
  }
}

}  // namespace pixmend
