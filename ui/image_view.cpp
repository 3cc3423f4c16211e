#include "ui/image_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "colour/colour_conversion.h"
#include "ui/bitmap_image.h"
#include "ui/monitor_profile.h"
#include "workspace/device_colours.h"

namespace pixmend {
namespace {

// How far one notch of the wheel scrolls, per line the desktop asks for.
constexpr int kWheelLinePixels = 20;
// The angle of one notch, in the eighths of a degree that Qt reports.
constexpr int kWheelNotch = 120;

}  // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMinimumSize(0, 0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ImageView::setBitmap(const Bitmap& bitmap) {
  const QSize before = image_.size();
  // Only a picture in a profile of its own is converted, to the screen's.
  const SharedProfile screen = profileToTransform(bitmap) == nullptr ? nullptr : monitorProfile();
  if (screen == nullptr || !showsConverted(bitmap, screen)) {
    // The old picture goes first: it frees its memory for the new one, and a
    // conversion that fails leaves the control empty, not showing a stale one.
    convertedFrom_ = Bitmap();
    image_ = QImage();
    if (screen == nullptr) {
      image_ = toQImage(bitmap);
    } else {
      image_ = toQImage(inDeviceColours(bitmap, screen));
      convertedFrom_ = bitmap;
      convertedTo_ = screen;
    }
  }
  setPan(image_.size() == before ? pan_ : PanOffset{});
  update();
}

bool ImageView::showsConverted(const Bitmap& bitmap, const SharedProfile& screen) const {
  // Sharing one pixel block, the two are the same pixels: a write to either
  // would have given it a block of its own.
  const Bitmap& from = convertedFrom_;
  return screen == convertedTo_ && bitmap.sharesPixelsWith(from) &&
         bitmap.width() == from.width() && bitmap.height() == from.height() &&
         bitmap.pixelFormat() == from.pixelFormat() &&
         bitmap.channelMasks() == from.channelMasks() && bitmap.palette() == from.palette() &&
         bitmap.metadata() == from.metadata();
}

void ImageView::clear() {
  convertedFrom_ = Bitmap();
  image_ = QImage();
  setPan({});
  update();
}

PanExtent ImageView::extent() const { return {image_.width(), image_.height(), width(), height()}; }

bool ImageView::overhangs() const { return image_.width() > width() || image_.height() > height(); }

void ImageView::setPan(PanOffset pan) {
  const PanOffset clamped = clampPan(pan, extent());
  if (clamped != pan_) {
    pan_ = clamped;
    update();
  }
  updateCursor();
}

void ImageView::updateCursor() {
  if (dragging_) {
    setCursor(Qt::ClosedHandCursor);
  } else if (overhangs()) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

void ImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(-pan_.x, -pan_.y, image_);
}

void ImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setPan(pan_);
  emit resized();
}

void ImageView::contextMenuEvent(QContextMenuEvent* event) {
  if (popup_ != nullptr) popup_->exec(event->globalPos());
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !overhangs()) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  dragStart_ = event->position().toPoint();
  dragStartPan_ = pan_;
  updateCursor();
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  // The picture follows the pointer: dragging it left shows more of its right.
  const QPoint moved = event->position().toPoint() - dragStart_;
  setPan({dragStartPan_.x - moved.x(), dragStartPan_.y - moved.y()});
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  updateCursor();
}

void ImageView::wheelEvent(QWheelEvent* event) {
  if (!overhangs()) {
    event->ignore();
    return;
  }
  // Touch pads report pixels; wheels report notches.
  QPoint step = event->pixelDelta();
  if (step.isNull()) {
    step = event->angleDelta() * QApplication::wheelScrollLines() * kWheelLinePixels / kWheelNotch;
  }
  // Turning the wheel away from the user shows what lies above.
  setPan(scrollPan(pan_, -step.x(), -step.y(), extent()));
  event->accept();
}

}  // namespace pixmend
