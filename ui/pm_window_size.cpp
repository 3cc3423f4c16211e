#include "ui/pm_window_size.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common_sizes.h"
#include "ui/radio_group.h"
#include "ui/setting_widgets.h"
#include "ui/title_width.h"
#include "ui/window_settings.h"

namespace pixmend {
namespace {

const AutoIniOptions kSettings = sectionOptions(kPreviewSizeSection);

}  // namespace

PMWindowSize::PMWindowSize(Apply apply, PlatformServices& services, QString settingsPath,
                           QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      services_(services),
      settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("PMWindowSize"));
  setWindowTitle(QStringLiteral("プレビューエリアのサイズ"));
  const Setting& width = setting(kPreviewSizeSection, "PreviewWidth");
  const Setting& height = setting(kPreviewSizeSection, "PreviewHeight");
  previewWidth_ = createIntegerEdit(width, this);
  previewHeight_ = createIntegerEdit(height, this);
  resMode_ = createRadioChoice(setting(kPreviewSizeSection, "ResMode"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);

  auto* sizes = new QGridLayout;
  sizes->addWidget(new QLabel(settingText(width.caption), this), 0, 0);
  sizes->addWidget(previewWidth_, 0, 1);
  sizes->addWidget(new QLabel(settingText(height.caption), this), 1, 0);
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
  reserveTitleWidth(*this, *layout);

  connect(resMode_, &RadioGroup::indexChanged, this, &PMWindowSize::resModeClick);
  connect(ok_, &QPushButton::clicked, this, &PMWindowSize::okClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  previewWidth_->installEventFilter(this);
  previewHeight_->installEventFilter(this);

  loadWindowSettings(this, settingsPath_, kSettings, services_);
  showCommonSize();
}

void PMWindowSize::showCommonSize() {
  // Only shown: a pick's own effects (the question for the odd shape) belong
  // to the user's pick.
  const QSignalBlocker blocker(resMode_);
  resMode_->setItemIndex(commonSizeIndex(previewWidth_->value(), previewHeight_->value()));
}

bool PMWindowSize::eventFilter(QObject* watched, QEvent* event) {
  // Entering a size by hand leaves no common size chosen. The focus that the
  // window gives an edit on opening or on coming back to the front is no
  // entering: it would hide the common size the dialog opens with.
  if ((watched == previewWidth_ || watched == previewHeight_) && event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::OtherFocusReason) {
      resMode_->setItemIndex(-1);
    }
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
  const CommonSize& size = kCommonSizes[index];
  // The size the edits hold already needs no consent (so a stored pick of
  // the odd shape does not ask again at every opening).
  const bool same = previewWidth_->value() == size.width && previewHeight_->value() == size.height;
  if (index == kOddShapedSize && !same &&
      !services_.questionBox(this, QString::fromUtf8(kWindowSizeShapeQuestion))) {
    resMode_->setItemIndex(-1);
    return;
  }
  previewWidth_->setValue(size.width);
  previewHeight_->setValue(size.height);
}

void PMWindowSize::okClick() {
  apply_(previewWidth_->value(), previewHeight_->value());
  // A failed save leaves the dialog open, its message already shown.
  if (saveWindowSettings(this, settingsPath_, kSettings, services_)) accept();
}

}  // namespace pixmend
