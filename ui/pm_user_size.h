#pragma once

#include <QDialog>
#include <functional>

#include "ui/platform_services.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace pixmend {

class RadioGroup;

// "サイズを指定して画像を処理": asks for an exact size for the current
// document, optionally keeping its proportions. OK hands the size, the
// resample mode and the new-tab choice to `apply` and saves the dialog's
// settings; every other way out changes nothing.
class PMUserSize : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<void(int width, int height, int mode, bool newTab)>;

  // originalWidth x originalHeight: the current document's original.
  PMUserSize(int originalWidth, int originalHeight, Apply apply, PlatformServices& services,
             QString settingsPath, QWidget* parent = nullptr);

  QSpinBox* previewWidth() const { return previewWidth_; }
  QSpinBox* previewHeight() const { return previewHeight_; }
  QCheckBox* userResizeAspect() const { return userResizeAspect_; }
  RadioGroup* resMode() const { return resMode_; }
  QCheckBox* userNewTab() const { return userNewTab_; }
  RadioGroup* userResample() const { return userResample_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void previewWidthChange(int width);
  void previewHeightChange(int height);
  void userResizeAspectClick(bool checked);
  void resModeClick(int index);
  void okClick();

  Apply apply_;
  PlatformServices& services_;
  QString settingsPath_;
  double ratioHW_ = 1.0;
  double ratioWH_ = 1.0;
  // Off while the dialog is set up and while one size follows the other.
  bool sync_ = false;
  QSpinBox* previewWidth_ = nullptr;
  QSpinBox* previewHeight_ = nullptr;
  QCheckBox* userResizeAspect_ = nullptr;
  RadioGroup* resMode_ = nullptr;
  QCheckBox* userNewTab_ = nullptr;
  RadioGroup* userResample_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The question before the odd-shaped common size is taken.
inline constexpr const char* kUserSizeShapeQuestion =
    "この解像度は画像の縦横比がほかの解像度と異なります。\r\n"
    "画像が潰れたようになりますがよろしいですか？";

}  // namespace pixmend
