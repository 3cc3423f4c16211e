#include "ui/pm_user_size.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common_sizes.h"
#include "ui/radio_group.h"
#include "ui/settings_page.h"
#include "ui/window_settings.h"

namespace pixmend {
namespace {

QSpinBox* sizeEdit(const char* name, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setRange(0, 99999);
  edit->findChild<QLineEdit*>()->setMaxLength(5);
  return edit;
}

QCheckBox* hintedCheckBox(const char* name, const char* text, const char* hint, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setToolTip(QString::fromUtf8(hint));
  box->setStatusTip(QString::fromUtf8(hint));
  box->setChecked(true);
  return box;
}

const AutoIniOptions kSettings{"UserSize", false, false};

}  // namespace

PMUserSize::PMUserSize(int originalWidth, int originalHeight, Apply apply,
                       PlatformServices& services, QString settingsPath, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      services_(services),
      settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("PMUserSize"));
  setWindowTitle(QStringLiteral("サイズを指定して画像を処理"));
  // Controls are created in the order in which the settings file lists them.
  auto* group = new QGroupBox(QStringLiteral("画像サイズ"), this);
  previewWidth_ = sizeEdit("PreviewWidth", group);
  previewHeight_ = sizeEdit("PreviewHeight", group);
  previewWidth_->setValue(640);
  previewHeight_->setValue(480);
  userResizeAspect_ = hintedCheckBox("UserResizeAspect", "縦横比を固定する",
                                     "チェックを付けると画像の縦横比を維持します", group);
  resMode_ = createCommonSizeGroup(group);
  userNewTab_ = hintedCheckBox("UserNewTab", "新しいタブに作成する",
                               "処理済みの画像を新しいタブに表示します", this);
  userResample_ = new RadioGroup(QStringLiteral("リサンプル処理設定"), resampleModeItems(), this);
  userResample_->setObjectName(QStringLiteral("UserResample"));
  userResample_->setItemIndex(0);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);

  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(QStringLiteral("横幅"), group), 0, 0);
  sizes->addWidget(previewWidth_, 0, 1);
  sizes->addWidget(new QLabel(QStringLiteral("縦幅"), group), 1, 0);
  sizes->addWidget(previewHeight_, 1, 1);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(sizes);
  groupLayout->addWidget(userResizeAspect_);
  groupLayout->addWidget(resMode_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(userNewTab_);
  layout->addWidget(userResample_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(previewWidth_, &QSpinBox::valueChanged, this, &PMUserSize::previewWidthChange);
  connect(previewHeight_, &QSpinBox::valueChanged, this, &PMUserSize::previewHeightChange);
  connect(userResizeAspect_, &QCheckBox::toggled, this, &PMUserSize::userResizeAspectClick);
  connect(resMode_, &RadioGroup::indexChanged, this, &PMUserSize::resModeClick);
  connect(ok_, &QPushButton::clicked, this, &PMUserSize::okClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  sync_ = false;
  previewWidth_->setValue(originalWidth);
  previewHeight_->setValue(originalHeight);
  if (originalWidth > 0 && originalHeight > 0) {
    ratioHW_ = static_cast<double>(originalHeight) / originalWidth;
    ratioWH_ = static_cast<double>(originalWidth) / originalHeight;
  }
  loadWindowSettings(this, settingsPath_, kSettings, services_);
  resMode_->setItemIndex(-1);
  // The stored size was set for the picture of the last OK, which may have
  // another shape: with the lock on, this picture's height follows the width.
  if (userResizeAspect_->isChecked() && previewWidth_->value() > 0) {
    previewHeight_->setValue(roundHalfEven(previewWidth_->value() * ratioHW_));
  }
  sync_ = true;
}

void PMUserSize::mouseReleaseEvent(QMouseEvent* event) {
  // A click on the dialog's background cancels it.
  if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr &&
      rect().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

void PMUserSize::previewWidthChange(int width) {
  if (!userResizeAspect_->isChecked() || !sync_ || width <= 0) return;
  sync_ = false;
  previewHeight_->setValue(roundHalfEven(width * ratioHW_));
  sync_ = true;
}

void PMUserSize::previewHeightChange(int height) {
  if (!userResizeAspect_->isChecked() || !sync_ || height <= 0) return;
  sync_ = false;
  previewWidth_->setValue(roundHalfEven(height * ratioWH_));
  sync_ = true;
}

void PMUserSize::userResizeAspectClick(bool checked) {
  if (checked) previewHeight_->setValue(roundHalfEven(previewWidth_->value() * ratioHW_));
}

void PMUserSize::resModeClick(int index) {
  if (index < 0 || index >= kCommonSizeCount) return;
  if (index == kOddShapedSize &&
      !services_.questionBox(this, QString::fromUtf8(kUserSizeShapeQuestion))) {
    resMode_->setItemIndex(-1);
    return;
  }
  const CommonSize& size = kCommonSizes[index];
  const int width = previewWidth_->value();
  const int height = previewHeight_->value();
  // An empty size has no proportions to keep: take the common size as it is.
  if (!userResizeAspect_->isChecked() || width <= 0 || height <= 0) {
    previewWidth_->setValue(size.width);
    previewHeight_->setValue(size.height);
    return;
  }
  const double scale =
      std::min(static_cast<double>(size.width) / width, static_cast<double>(size.height) / height);
  previewWidth_->setValue(roundHalfEven(width * scale));
  previewHeight_->setValue(roundHalfEven(height * scale));
}

void PMUserSize::okClick() {
  apply_(previewWidth_->value(), previewHeight_->value(), userResample_->itemIndex(),
         userNewTab_->isChecked());
  // A failed save leaves the dialog open, its message already shown.
  if (saveWindowSettings(this, settingsPath_, kSettings, services_)) accept();
}

}  // namespace pixmend
