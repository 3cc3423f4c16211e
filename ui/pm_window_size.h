#pragma once

#include <QDialog>
#include <functional>

#include "ui/platform_services.h"

class QPushButton;
class QSpinBox;

namespace pixmend {

class RadioGroup;

// "プレビューエリアのサイズ": asks for the size of the preview area. OK hands
// the size to `apply` and saves the dialog's settings; every other way out
// changes nothing. It opens with the common size checked that the size is,
// if any.
class PMWindowSize : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<void(int width, int height)>;

  PMWindowSize(Apply apply, PlatformServices& services, QString settingsPath,
               QWidget* parent = nullptr);

  QSpinBox* previewWidth() const { return previewWidth_; }
  QSpinBox* previewHeight() const { return previewHeight_; }
  RadioGroup* resMode() const { return resMode_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showCommonSize();
  void resModeClick(int index);
  void okClick();

  Apply apply_;
  PlatformServices& services_;
  QString settingsPath_;
  QSpinBox* previewWidth_ = nullptr;
  QSpinBox* previewHeight_ = nullptr;
  RadioGroup* resMode_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The question before the odd-shaped common size is taken.
inline constexpr const char* kWindowSizeShapeQuestion =
    "この解像度は画像の縦横比がほかの解像度と異なります。\r\n"
    "画像が若干縦方向に潰れたようになりますがよろしいですか？";

}  // namespace pixmend
