#include "ui/image_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "colour/colour_conversion.h"
#include "core/error.h"
#include "ui/bitmap_image.h"
#include "ui/monitor_profile.h"
#include "workspace/device_colours.h"

namespace pixmend {
namespace {

// How far one notch of the wheel scrolls, per line the desktop asks for.
constexpr int kWheelLinePixels = 20;
// The angle of one notch, in the eighths of a degree that Qt reports.
constexpr int kWheelNotch = 120;
// How near the pointer must come to a selection's handle to take it, and
// the size of the squares the handles are drawn as, in screen pixels.
constexpr int kHandleReach = 6;
constexpr int kHandleSize = 7;
// What lies outside a crop selection is dimmed by this black.
const QColor kOutsideSelection(0, 0, 0, 128);

// image, shown from bitmap, with the pixels whose colour is bitmap's colour
// key made transparent. The key is compared with the bitmap's own pixels, so
// a conversion to the screen's colours does not move it.
QImage withColourKey(const QImage& image, const Bitmap& bitmap) {
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  if (keyed.isNull()) throw OutOfMemoryError();
  const ColourValue key = bitmap.transparentColour();
  for (int y = 0; y < keyed.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      if (bitmap.pixel(x, y) == key) line[x] &= RGB_MASK;
    }
  }
  return keyed;
}

// What is painted under the picture: one colour, or the checkerboard as a
// tile of two squares each way.
QBrush backdropBrush(TransparencyBackdrop backdrop) {
  if (backdrop != TransparencyBackdrop::Checkerboard) {
    return toQColor(backdropColourAt(backdrop, 0, 0));
  }
  QImage tile(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_RGB32);
  for (int y = 0; y < tile.height(); ++y) {
    for (int x = 0; x < tile.width(); ++x) {
      tile.setPixel(x, y, toQColor(backdropColourAt(backdrop, x, y)).rgb());
    }
  }
  return QBrush(tile);
}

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
    if (bitmap.transparent() && !carriesAlpha(bitmap)) image_ = withColourKey(image_, bitmap);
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

void ImageView::setBackdrop(TransparencyBackdrop backdrop) {
  if (backdrop == backdrop_) return;
  backdrop_ = backdrop;
  update();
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
  } else if (cropMode_) {
    setCursor(Qt::CrossCursor);
  } else if (overhangs()) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

void ImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  if (image_.hasAlphaChannel()) {
    painter.setBrushOrigin(-pan_.x, -pan_.y);
    painter.fillRect(-pan_.x, -pan_.y, image_.width(), image_.height(), backdropBrush(backdrop_));
  }
  painter.drawImage(-pan_.x, -pan_.y, image_);
  paintSelection(painter);
}

void ImageView::setCropMapping(const DisplayMapping& mapping) {
  if (mapping == cropMapping_) return;
  cropMapping_ = mapping;
  const CropAspect aspect = selection_.aspect();
  selection_ = CropSelection(mapping.originalWidth(), mapping.originalHeight());
  selection_.setAspect(aspect);
  selectionDrag_ = SelectionDrag::None;
  update();
}

void ImageView::setCropMode(bool on) {
  cropMode_ = on;
  updateCursor();
}

void ImageView::setCropAspect(CropAspect aspect) {
  selection_.setAspect(aspect);
  update();
}

std::optional<PixelRect> ImageView::cropSelection() const {
  if (selection_.isEmpty()) return std::nullopt;
  return selection_.rect();
}

void ImageView::cancelCrop() {
  selection_.clear();
  selectionDrag_ = SelectionDrag::None;
  cropMode_ = false;
  updateCursor();
  update();
}

PixelPoint ImageView::displayPoint(QPointF position) const {
  const QPoint point = position.toPoint();
  return {point.x() + pan_.x, point.y() + pan_.y};
}

PixelRect ImageView::shownSelection() const { return cropMapping_.toDisplay(selection_.rect()); }

void ImageView::paintSelection(QPainter& painter) const {
  if (selection_.isEmpty()) return;
  const PixelRect shown = shownSelection();
  const QRect selected(shown.x - pan_.x, shown.y - pan_.y, shown.width, shown.height);
  QPainterPath outside;
  outside.addRect(QRect(-pan_.x, -pan_.y, image_.width(), image_.height()));
  outside.addRect(selected);  // odd-even: the selection is a hole
  painter.fillPath(outside, kOutsideSelection);
  // A white line under a dashed black one shows on any picture.
  const QRect border = selected.adjusted(0, 0, -1, -1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(border);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawRect(border);
  const int left = border.left(), right = border.right(), top = border.top(),
            bottom = border.bottom();
  const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  const QPoint handles[] = {{left, top},     {middleX, top},    {right, top},   {right, middleY},
                            {right, bottom}, {middleX, bottom}, {left, bottom}, {left, middleY}};
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  for (const QPoint& handle : handles) {
    painter.drawRect(handle.x() - kHandleSize / 2, handle.y() - kHandleSize / 2, kHandleSize - 1,
                     kHandleSize - 1);
  }
}

bool ImageView::pressSelection(QPointF position, bool drawing) {
  if (image_.isNull() || cropMapping_.originalWidth() == 0) return false;
  const PixelPoint point = displayPoint(position);
  const PixelPoint inOriginal = cropMapping_.toOriginal(point);
  if (!selection_.isEmpty()) {
    const CropHandle handle = handleAt(shownSelection(), point, kHandleReach);
    if (handle == CropHandle::Inside) {
      selectionDrag_ = SelectionDrag::Move;
      moveStart_ = inOriginal;
      moveStartRect_ = selection_.rect();
      return true;
    }
    if (handle != CropHandle::None) {
      selection_.grab(handle);
      selectionDrag_ = SelectionDrag::Resize;
      return true;
    }
  }
  if (!drawing) return false;
  selection_.begin(inOriginal);
  selectionDrag_ = SelectionDrag::Draw;
  update();
  return true;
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
  const bool drawing = cropMode_ || event->modifiers().testFlag(Qt::ShiftModifier);
  if (event->button() == Qt::LeftButton && pressSelection(event->position(), drawing)) return;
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
  if (selectionDrag_ != SelectionDrag::None) {
    const PixelPoint point = cropMapping_.toOriginal(displayPoint(event->position()));
    switch (selectionDrag_) {
      case SelectionDrag::Draw:
        selection_.dragTo(point);
        break;
      case SelectionDrag::Resize:
        selection_.resizeTo(point);
        break;
      case SelectionDrag::Move: {
        // From where the move began, so that an edge that held the
        // selection back does not leave it behind the pointer.
        const PixelRect& now = selection_.rect();
        selection_.moveBy(point.x - moveStart_.x - (now.x - moveStartRect_.x),
                          point.y - moveStart_.y - (now.y - moveStartRect_.y));
        break;
      }
      case SelectionDrag::None:
        break;
    }
    update();
    return;
  }
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  // The picture follows the pointer: dragging it left shows more of its right.
  const QPoint moved = event->position().toPoint() - dragStart_;
  setPan({dragStartPan_.x - moved.x(), dragStartPan_.y - moved.y()});
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (selectionDrag_ != SelectionDrag::None && event->button() == Qt::LeftButton) {
    // A click draws nothing: the empty selection goes.
    if (selectionDrag_ == SelectionDrag::Draw && selection_.isEmpty()) selection_.clear();
    selectionDrag_ = SelectionDrag::None;
    update();
    return;
  }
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
