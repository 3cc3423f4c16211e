#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/auto_ini.h"

class QWidget;

namespace pixmend {

// A Qt window as the settings file sees it: its stored controls are the
// check boxes, spin boxes and radio groups of the window (not of the windows
// it owns) named after their keys. Values are set through the widgets'
// setters, so their signals run the same handlers as a user's change.
class QtSettingsWindow : public SettingsWindow {
 public:
  explicit QtSettingsWindow(QWidget* window);
  ~QtSettingsWindow() override;

  std::string name() const override;
  int top() const override;
  int left() const override;
  int height() const override;
  int width() const override;
  void setPlacement(int top, int left, int height, int width) override;
  SettingsControl* control(std::string_view key) const override;

 private:
  QWidget* window_;
  mutable std::vector<std::unique_ptr<SettingsControl>> adapters_;
};

}  // namespace pixmend
