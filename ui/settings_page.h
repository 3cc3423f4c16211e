#pragma once

#include <QWidget>
#include <map>
#include <string_view>

#include "workspace/workspace.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QSlider;
class QSpinBox;

namespace pixmend {

class RadioGroup;

// The main window's settings page: the options that the commands consult.
// Each setting of the main window's section in the settings table has its
// control here, named after its key, and a change of a control, by the user
// or by the settings file, goes straight into the options.
//
// UseZoomMode is bound to the command acZoomAccept: it takes the command's
// caption and hint, runs the command when its state differs from the
// command's, and follows the command's checked state.
class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  SettingsPage(WorkspaceOptions& options, QAction& zoom, QWidget* parent = nullptr);

  RadioGroup* resampleMode() const { return resampleMode_; }

  // Shows the options that commands change themselves (the default resample
  // mode of the resample mode menu).
  void showOptions();

 signals:
  // A control has changed an option.
  void optionsChanged();

 private:
  void createControls();
  void arrangeControls();
  void connectControls();
  QGroupBox* groupBox(std::string_view title);
  // The control of key, taken out of those still to be placed.
  QWidget* place(std::string_view key);

  WorkspaceOptions& options_;
  QAction& zoom_;
  std::map<std::string_view, QWidget*> controls_;
  std::map<std::string_view, QGroupBox*> groups_;
  std::map<std::string_view, QWidget*> unplaced_;
  QSlider* compressionQualityBar_ = nullptr;
  QSpinBox* compressionQualityValue_ = nullptr;
  RadioGroup* resampleMode_ = nullptr;
  QCheckBox* useZoomMode_ = nullptr;
};

}  // namespace pixmend
