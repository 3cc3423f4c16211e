#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <optional>

#include "colour/colour_profile.h"
#include "core/bitmap.h"
#include "core/pixel_rect.h"
#include "workspace/crop_selection.h"
#include "workspace/transparency_backdrop.h"
#include "workspace/view_pan.h"

class QMenu;
class QPainter;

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
// A crop selection is drawn on it by a drag with Shift held, or by a plain
// drag in the crop mode; it is kept in the original's pixels (through the
// crop mapping), shown with its eight handles over a dimmed outside, and
// moved or resized by dragging it or its handles.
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

  // Between the picture shown and the original it was fitted from; a
  // selection is dropped when the mapping changes (another picture or fit).
  void setCropMapping(const DisplayMapping& mapping);
  // In the crop mode a plain drag draws a selection rather than panning.
  void setCropMode(bool on);
  bool cropMode() const { return cropMode_; }
  void setCropAspect(CropAspect aspect);
  // The selection in the original's pixels; nullopt when there is none.
  std::optional<PixelRect> cropSelection() const;
  // Whether a selection or the crop mode is there for Esc to cancel.
  bool cropping() const { return cropMode_ || cropSelection().has_value(); }
  // Drops the selection and leaves the crop mode.
  void cancelCrop();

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
  // The picture's point under a point of the control.
  PixelPoint displayPoint(QPointF position) const;
  // The selection on the picture shown, in its pixels.
  PixelRect shownSelection() const;
  void paintSelection(QPainter& painter) const;
  // Starts what a left-button press at position does to the selection;
  // false when it leaves the selection alone (the press may pan).
  bool pressSelection(QPointF position, bool drawing);

  QImage image_;
  // The picture in a profile of its own that image_ was converted from, and
  // the screen profile it was converted to. Holding the picture keeps its
  // pixels from being written while it is held.
  Bitmap convertedFrom_;
  SharedProfile convertedTo_;
  TransparencyBackdrop backdrop_ = TransparencyBackdrop::Checkerboard;
  QMenu* popup_ = nullptr;
  PanOffset pan_;
  DisplayMapping cropMapping_{0, 0, 0, 0};
  CropSelection selection_{0, 0};
  bool cropMode_ = false;
  // What a drag with the left button does to the selection, and where a
  // move began.
  enum class SelectionDrag { None, Draw, Move, Resize };
  SelectionDrag selectionDrag_ = SelectionDrag::None;
  PixelPoint moveStart_;
  PixelRect moveStartRect_;
  // The pointer and the pan where a drag began; no drag while dragging_ is off.
  bool dragging_ = false;
  QPoint dragStart_;
  PanOffset dragStartPan_;
};

}  // namespace pixmend
