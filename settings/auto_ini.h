#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/ini_file.h"

namespace pixmend {

inline constexpr const char* kCannotSaveIniMessage = "Can not save to IniFile";
inline constexpr const char* kCannotLoadIniMessage = "Can not load from IniFile";

// The kinds of controls whose state a window stores, in the order in which a
// control is matched against them.
enum class ControlKind : int {
  ccEdit,
  ccCheckBox,
  ccRadioButton,
  ccRadioGroup,
  ccListBox,
  ccComboBox,
  ccColor,
  ccHotKey,
  // Anything else: entered when it has children, otherwise skipped.
  Other,
};

using ControlKinds = std::uint32_t;
constexpr ControlKinds kindBit(ControlKind kind) {
  return ControlKinds{1} << static_cast<int>(kind);
}
inline constexpr ControlKinds kAllControlKinds = (ControlKinds{1} << 8) - 1;

// One control of a window as the settings walk sees it. The toolkit side
// implements it; setting a value must run the same handlers as a user's change.
class SettingsControl {
 public:
  virtual ~SettingsControl() = default;
  virtual std::string name() const = 0;
  virtual int tag() const { return 0; }
  virtual ControlKind kind() const = 0;
  // ccEdit: the text. ccColor and ccHotKey keep their value as text too.
  virtual std::string text() const { return {}; }
  virtual void setText(const std::string&) {}
  // ccCheckBox, ccRadioButton.
  virtual bool checked() const { return false; }
  virtual void setChecked(bool) {}
  // ccRadioGroup, ccListBox, ccComboBox: -1 when nothing is chosen.
  virtual int itemIndex() const { return -1; }
  virtual int itemCount() const { return 0; }
  virtual void setItemIndex(int) {}
  // ccColor and ccHotKey: an integer value.
  virtual int integer() const { return 0; }
  virtual void setInteger(int) {}
  // The children in walking order (windowless ones first, each group in
  // creation order); only containers have them.
  virtual std::vector<SettingsControl*> children() const { return {}; }
};

// The window whose placement is stored.
class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  virtual std::string name() const = 0;
  virtual int top() const = 0;
  virtual int left() const = 0;
  virtual int height() const = 0;
  virtual int width() const = 0;
  virtual void setPlacement(int top, int left, int height, int width) = 0;
  // The controls directly on the window, in walking order.
  virtual std::vector<SettingsControl*> controls() const = 0;
};

struct AutoIniOptions {
  std::string section;
  bool checkWinState = true;
  bool checkWinSize = true;
  ControlKinds checkControls = kAllControlKinds;
  bool checkTag = false;
  int enableTag = 0;
};

// Stores a window's placement and the state of its controls in one section of
// the settings file, one key per control named after it.
class TAutoIni {
 public:
  TAutoIni(std::string path, AutoIniOptions options);

  const std::string& path() const { return path_; }
  const AutoIniOptions& options() const { return options_; }

  // Reads the file and applies it; raises Error (after nothing else) when the
  // file cannot be read. Values that do not parse keep the current state.
  void load(SettingsWindow& window) const;
  // Writes the section into the file, keeping the other sections.
  void save(const SettingsWindow& window) const;

  // The same on a file in memory.
  void read(const IniFile& file, SettingsWindow& window) const;
  void write(IniFile& file, const SettingsWindow& window) const;

 private:
  bool stored(ControlKind kind) const;
  void readControls(const IniFile& file, const std::vector<SettingsControl*>& controls) const;
  void writeControls(IniFile& file, const std::vector<SettingsControl*>& controls) const;

  std::string path_;
  AutoIniOptions options_;
};

}  // namespace pixmend
