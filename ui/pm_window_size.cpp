#include "ui/pm_window_size.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common_sizes.h"
#include "ui/radio_group.h"
#include "ui/window_settings.h"

namespace pixmend {
namespace {

QSpinBox* sizeEdit(const char* name, int minimum, int value, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setRange(minimum, 99999);
  edit->setValue(value);
  edit->findChild<QLineEdit*>()->setMaxLength(5);
  return edit;
}

const AutoIniOptions kSettings{"PMPreviewSize", false, false};

}  // namespace

PMWindowSize::PMWindowSize(Apply apply, PlatformServices& services, QString settingsPath,
                           QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      services_(services),
      settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("PMWindowSize"));
  setWindowTitle(QStringLiteral("プレビューエリアのサイズ"));
  // Controls are created in the order in which the settings file lists them.
  previewWidth_ = sizeEdit("PreviewWidth", 1, 640, this);
  previewHeight_ = sizeEdit("PreviewHeight", 1, 480, this);
  resMode_ = createCommonSizeGroup(this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);

  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(QStringLiteral("横幅"), this), 0, 0);
  sizes->addWidget(previewWidth_, 0, 1);
  sizes->addWidget(new QLabel(QStringLiteral("縦幅"), this), 1, 0);
  sizes->addWidget(previewHeight_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sizes);
  layout->addWidget(resMode_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(resMode_, &RadioGroup::indexChanged, this, &PMWindowSize::resModeClick);
  connect(ok_, &QPushButton::clicked, this, &PMWindowSize::okClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  previewWidth_->installEventFilter(this);
  previewHeight_->installEventFilter(this);

  loadWindowSettings(this, settingsPath_, kSettings, services_);
  resMode_->setItemIndex(-1);
}

bool PMWindowSize::eventFilter(QObject* watched, QEvent* event) {
  // Entering a size by hand leaves no common size chosen.
  if ((watched == previewWidth_ || watched == previewHeight_) && event->type() == QEvent::FocusIn) {
    resMode_->setItemIndex(-1);
  }
  return QDialog::eventFilter(watched, event);
}

void PMWindowSize::mouseReleaseEvent(QMouseEvent* event) {
  // A click on the dialog's background cancels it.
  if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr &&
      rect().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

void PMWindowSize::resModeClick(int index) {
  if (index < 0 || index >= kCommonSizeCount) return;
  if (index == kOddShapedSize &&
      !services_.questionBox(this, QString::fromUtf8(kWindowSizeShapeQuestion))) {
    resMode_->setItemIndex(-1);
    return;
  }
  previewWidth_->setValue(kCommonSizes[index].width);
  previewHeight_->setValue(kCommonSizes[index].height);
}

void PMWindowSize::okClick() {
  apply_(previewWidth_->value(), previewHeight_->value());
  // A failed save leaves the dialog open, its message already shown.
  if (saveWindowSettings(this, settingsPath_, kSettings, services_)) accept();
}

}  // namespace pixmend
