#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "settings/control_kind.h"
#include "settings/ini_file.h"
#include "settings/settings_table.h"

namespace pixmend {

inline constexpr const char* kCannotSaveIniMessage = "Can not save to IniFile";
inline constexpr const char* kCannotLoadIniMessage = "Can not load from IniFile";

// One stored control of a window, as the settings file sees it: the value
// of a check box (1 or 0), an integer edit, or a radio group's item index
// (-1 when none is chosen). The toolkit side implements it; setting a value
// must run the same handlers as a user's change.
class SettingsControl {
 public:
  virtual ~SettingsControl() = default;
  virtual int tag() const { return 0; }
  virtual int value() const = 0;
  virtual void setValue(int value) = 0;
};

// The window whose placement and controls are stored.
class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  virtual std::string name() const = 0;
  virtual int top() const = 0;
  virtual int left() const = 0;
  virtual int height() const = 0;
  virtual int width() const = 0;
  virtual void setPlacement(int top, int left, int height, int width) = 0;
  // The control named key, nullptr when the window has none.
  virtual SettingsControl* control(std::string_view key) const = 0;
};

struct AutoIniOptions {
  std::string section;
  bool checkWinState = true;
  bool checkWinSize = true;
  ControlKinds checkControls = kAllControlKinds;
  bool checkTag = false;
  int enableTag = 0;
};

// The options of the window whose section is named, as the table of
// sections gives them.
AutoIniOptions sectionOptions(std::string_view section);

// Stores a window's placement and the state of its controls in one section of
// the settings file: one key per setting of the section, in the order of the
// table of settings, for the control named after it.
class TAutoIni {
 public:
  TAutoIni(std::string path, AutoIniOptions options);

  const std::string& path() const { return path_; }
  const AutoIniOptions& options() const { return options_; }

  // Reads the file and applies it; raises Error (after nothing else) when the
  // file cannot be read. A missing key or a value that does not parse keeps
  // the control's value; an edit's number is limited to its range, and a
  // radio index that names none of the items reads as the default.
  void load(SettingsWindow& window) const;
  // Writes the section into the file, keeping the other sections.
  void save(const SettingsWindow& window) const;

  // The same on a file in memory.
  void read(const IniFile& file, SettingsWindow& window) const;
  void write(IniFile& file, const SettingsWindow& window) const;

 private:
  // The control of setting that this component stores, if any.
  SettingsControl* storedControl(const Setting& setting, const SettingsWindow& window) const;

  std::string path_;
  AutoIniOptions options_;
};

}  // namespace pixmend
