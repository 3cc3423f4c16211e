#pragma once

#include <memory>
#include <vector>

#include "settings/auto_ini.h"

class QWidget;

namespace pixmend {

// The settings walk over a Qt window: every child widget in creation order,
// by its object name. Spin boxes and line edits are edits, check boxes and
// radio groups keep their kinds; Qt's own inner widgets are never stored.
// Values are set through the widgets' setters, so their signals run the
// same handlers as a user's change.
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
  std::vector<SettingsControl*> controls() const override;

 private:
  QWidget* window_;
  mutable std::vector<std::unique_ptr<SettingsControl>> adapters_;
};

}  // namespace pixmend
