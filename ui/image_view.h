#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "colour/colour_profile.h"
#include "core/bitmap.h"
#include "workspace/transparency_backdrop.h"
#include "workspace/view_pan.h"

class QMenu;

namespace pixmend {

// Shows one bitmap at its own size from the top-left corner, never
// stretched. The picture is converted once when it is set, not per paint,
// into the screen's colours when it is in a colour profile of its own (and
// then not again when the same picture is set again).
// A picture larger than the control is panned by dragging it with the left
// button or by the wheel; there are no scroll bars, so the control's size,
// the preview area, stays the same.
// Transparent pixels (alpha, or a colour key) are drawn over the backdrop,
// which moves with the picture.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  // A picture of another size is shown from its top-left corner; one of the
  // same size keeps the place the user panned to.
  void setBitmap(const Bitmap& bitmap);
  void clear();
  void setBackdrop(TransparencyBackdrop backdrop);
  TransparencyBackdrop backdrop() const { return backdrop_; }
  const QImage& image() const { return image_; }
  void setPopupMenu(QMenu* menu) { popup_ = menu; }
  // The picture's pixel shown at the control's top-left corner.
  QPoint pan() const { return {pan_.x, pan_.y}; }

 signals:
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Whether image_ already shows bitmap converted to screen.
  bool showsConverted(const Bitmap& bitmap, const SharedProfile& screen) const;
  PanExtent extent() const;
  bool overhangs() const;
  void setPan(PanOffset pan);
  void updateCursor();

  QImage image_;
  // The picture in a profile of its own that image_ was converted from, and
  // the screen profile it was converted to. Holding the picture keeps its
  // pixels from being written while it is held.
  Bitmap convertedFrom_;
  SharedProfile convertedTo_;
  TransparencyBackdrop backdrop_ = TransparencyBackdrop::Checkerboard;
  QMenu* popup_ = nullptr;
  PanOffset pan_;
  // The pointer and the pan where a drag began; no drag while dragging_ is off.
  bool dragging_ = false;
  QPoint dragStart_;
  PanOffset dragStartPan_;
};

}  // namespace pixmend
