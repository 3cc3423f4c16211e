#pragma once

#include <QStringList>
#include <QWidget>

#include "workspace/workspace.h"

class QAction;
class QCheckBox;
class QSlider;
class QSpinBox;

namespace pixmend {

class RadioGroup;

// The resample modes, as the groups ResampleMode and UserResample list them.
QStringList resampleModeItems();

// The main window's settings page: the options that the commands consult.
// Each control is named after its key in the settings file, and the controls
// are created in the order in which a fresh file lists those keys (the
// settings walk stores them in creation order). A change of a control, by
// the user or by the settings file, goes straight into the options.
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

 private:
  void createControls();
  void connectControls();

  WorkspaceOptions& options_;
  QAction& zoom_;
  QCheckBox* useProgressiveEncoding_ = nullptr;
  QSlider* compressionQualityBar_ = nullptr;
  QSpinBox* compressionQualityValue_ = nullptr;
  RadioGroup* resampleMode_ = nullptr;
  QCheckBox* useZoomMode_ = nullptr;
  RadioGroup* reduceColorMode_ = nullptr;
  QCheckBox* resampleReductionOnly_ = nullptr;
  QSpinBox* historyMax_ = nullptr;
  QCheckBox* useExifOrientation_ = nullptr;
};

}  // namespace pixmend
