/*
 * Shows the first look in kLooks that the bar's width can hold. measure() tries each look on the
 * bar itself and records the widths in widths_; chooseLook() compares them with the width at every
 * resize. A change of font or style zeroes them, and the next choice measures again.
 */
#include "ui/captioned_tool_bar.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <algorithm>

namespace pixmend {

CaptionedToolBar::CaptionedToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent) {
  apply(kLooks.back());
}

void CaptionedToolBar::apply(const Look& look) {
  setIconSize(QSize(look.iconSize, look.iconSize));
  setToolButtonStyle(look.style);
}

void CaptionedToolBar::measure() {
  const Look shown{toolButtonStyle(), iconSize().width()};
  setMinimumHeight(0);
  int height = 0;
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    apply(kLooks[i]);
    layout()->invalidate();
    const QSize needed = layout()->sizeHint();
    widths_[i] = needed.width();
    height = std::max(height, needed.height());
  }
  apply(shown);
  setMinimumHeight(height);
}

void CaptionedToolBar::chooseLook(int width) {
  if (widths_.front() == 0) measure();
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    // The last look serves any width too small for all of them.
    if (width >= widths_[i] || i + 1 == kLooks.size()) {
      apply(kLooks[i]);
      return;
    }
  }
}

void CaptionedToolBar::resizeEvent(QResizeEvent* event) {
  chooseLook(event->size().width());
  QToolBar::resizeEvent(event);
}

void CaptionedToolBar::changeEvent(QEvent* event) {
  QToolBar::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    widths_.fill(0);
    // A hidden bar waits for its next resize.
    if (isVisible()) chooseLook(width());
  }
}

}  // namespace pixmend
