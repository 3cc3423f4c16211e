/*
 * Runs the dialog for an exact image size: controls built from the settings table, two size boxes
 * that follow each other while the proportion lock is checked, and a list of common sizes that
 * fills them. The proportions come from the original picture and not from the boxes. sync_ keeps a
 * size that was set in answer to the other from answering back. OK passes the values on first,
 * then stores the settings, and closes the dialog only when that worked.
 */
#include "ui/pm_user_size.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common_sizes.h"
#include "ui/radio_group.h"
#include "ui/setting_widgets.h"
#include "ui/title_width.h"
#include "ui/window_settings.h"

namespace pixmend {
namespace {

// Loading and saving use the same options, so both work on the same section.
const AutoIniOptions kSettings = sectionOptions(kUserSizeSection);

}  // namespace

// services is kept as a reference and must outlive the dialog. apply must hold a function, since
// OK calls it without a test.
PMUserSize::PMUserSize(int originalWidth, int originalHeight, Apply apply,
                       PlatformServices& services, QString settingsPath, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      services_(services),
      settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("PMUserSize"));
  setWindowTitle(QStringLiteral("サイズを指定して画像を処理"));
  auto* group = new QGroupBox(settingText(kImageSizeGroup), this);
  const Setting& width = setting(kUserSizeSection, "PreviewWidth");
  const Setting& height = setting(kUserSizeSection, "PreviewHeight");
  previewWidth_ = createIntegerEdit(width, group);
  previewHeight_ = createIntegerEdit(height, group);
  userResizeAspect_ = createCheckBox(setting(kUserSizeSection, "UserResizeAspect"), group);
  resMode_ = createRadioChoice(setting(kUserSizeSection, "ResMode"), group);
  userNewTab_ = createCheckBox(setting(kUserSizeSection, "UserNewTab"), this);
  userResample_ = createRadioChoice(setting(kUserSizeSection, "UserResample"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);

  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(settingText(width.caption), group), 0, 0);
  sizes->addWidget(previewWidth_, 0, 1);
  sizes->addWidget(new QLabel(settingText(height.caption), group), 1, 0);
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
  // Ties the dialog to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  reserveTitleWidth(*this, *layout);

  // Connected before the values are filled in, so the handlers already run during setup; the two
  // size handlers return early while sync_ is off.
  connect(previewWidth_, &QSpinBox::valueChanged, this, &PMUserSize::previewWidthChange);
  connect(previewHeight_, &QSpinBox::valueChanged, this, &PMUserSize::previewHeightChange);
  connect(userResizeAspect_, &QCheckBox::toggled, this, &PMUserSize::userResizeAspectClick);
  connect(resMode_, &RadioGroup::indexChanged, this, &PMUserSize::resModeClick);
  connect(ok_, &QPushButton::clicked, this, &PMUserSize::okClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  sync_ = false;
  previewWidth_->setValue(originalWidth);
  previewHeight_->setValue(originalHeight);
  // Without this test an empty original would divide by zero; both ratios then stay 1.0. An
  // original of 1600 x 1200 gives 0.75 and about 1.333.
  if (originalWidth > 0 && originalHeight > 0) {
    ratioHW_ = static_cast<double>(originalHeight) / originalWidth;
    ratioWH_ = static_cast<double>(originalWidth) / originalHeight;
  }
  // The ratios must be set before this: loading may check the lock, and userResizeAspectClick uses
  // ratioHW_ without looking at sync_.
  loadWindowSettings(this, settingsPath_, kSettings, services_);
  // The dialog opens with no common size chosen. The handler returns at once for -1, so the sizes
  // stay as they are.
  resMode_->setItemIndex(-1);
  // The stored size was set for the picture of the last OK, which may have
  // another shape: with the lock on, this picture's height follows the width.
  if (userResizeAspect_->isChecked() && previewWidth_->value() > 0) {
    // With an original of 1600 x 1200, a stored width of 800 gives a height of 600, whatever
    // height was stored.
    previewHeight_->setValue(roundHalfEven(previewWidth_->value() * ratioHW_));
  }
  sync_ = true;
}

// childAt gives null on bare background but also outside the dialog, so the rect test leaves out a
// press dragged off it before the release. Labels and the group box count as children and do not
// cancel.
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
  // setValue signals at once, and the height's handler would work the width out again from a
  // rounded height. For an original of 1000 x 333, a width of 10 gives a height of 3, which would
  // turn the 10 into 9.
  sync_ = false;
  previewHeight_->setValue(roundHalfEven(width * ratioHW_));
  sync_ = true;
}

void PMUserSize::previewHeightChange(int height) {
  if (!userResizeAspect_->isChecked() || !sync_ || height <= 0) return;
  sync_ = false;
  // The mirror of previewWidthChange: for an original of 1600 x 1200, a height of 600 gives a
  // width of 800.
  previewWidth_->setValue(roundHalfEven(height * ratioWH_));
  sync_ = true;
}

void PMUserSize::userResizeAspectClick(bool checked) {
  // Checking the lock derives the height from the width; unchecking it changes neither.
  if (checked) previewHeight_->setValue(roundHalfEven(previewWidth_->value() * ratioHW_));
}

void PMUserSize::resModeClick(int index) {
  // -1 comes in whenever the choice is cleared, also from the refusal below, and must not touch
  // the sizes.
  if (index < 0 || index >= kCommonSizeCount) return;
  // Asked before either box changes, so a refusal only clears the choice.
  if (index == kOddShapedSize &&
      !services_.questionBox(this, QString::fromUtf8(kUserSizeShapeQuestion))) {
    resMode_->setItemIndex(-1);
    return;
  }
  const CommonSize& size = kCommonSizes[index];
  // Both are read before the first setValue, which with the lock on changes the other box too.
  const int width = previewWidth_->value();
  const int height = previewHeight_->value();
  // An empty size has no proportions to keep: take the common size as it is.
  if (!userResizeAspect_->isChecked() || width <= 0 || height <= 0) {
    previewWidth_->setValue(size.width);
    previewHeight_->setValue(size.height);
    return;
  }
  // The smaller factor makes both sides fit. For 1000 x 500 in the boxes and a common size of 800
  // x 600, the factors are 0.8 and 1.2, so 0.8 gives 800 x 400.
  const double scale =
      std::min(static_cast<double>(size.width) / width, static_cast<double>(size.height) / height);
  previewWidth_->setValue(roundHalfEven(width * scale));
  previewHeight_->setValue(roundHalfEven(height * scale));
}

void PMUserSize::okClick() {
  // The mode is the item index of the radio group, -1 when none is chosen.
  apply_(previewWidth_->value(), previewHeight_->value(), userResample_->itemIndex(),
         userNewTab_->isChecked());
  // A failed save leaves the dialog open, its message already shown.
  if (saveWindowSettings(this, settingsPath_, kSettings, services_)) accept();
}

}  // namespace pixmend
