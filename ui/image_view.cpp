#include "ui/image_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "ui/bitmap_image.h"

namespace pixmend {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMinimumSize(0, 0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ImageView::setBitmap(const Bitmap& bitmap) {
  image_ = toQImage(bitmap);
  update();
}

void ImageView::clear() {
  image_ = QImage();
  update();
}

void ImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void ImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized();
}

void ImageView::contextMenuEvent(QContextMenuEvent* event) {
  if (popup_ != nullptr) popup_->exec(event->globalPos());
}

}  // namespace pixmend
