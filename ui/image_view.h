#pragma once

#include <QImage>
#include <QWidget>

#include "core/bitmap.h"

class QMenu;

namespace pixmend {

// Shows one bitmap at its own size from the top-left corner, never
// stretched. The picture is converted once when it is set, not per paint.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  void setBitmap(const Bitmap& bitmap);
  void clear();
  const QImage& image() const { return image_; }
  void setPopupMenu(QMenu* menu) { popup_ = menu; }

 signals:
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QImage image_;
  QMenu* popup_ = nullptr;
};

}  // namespace pixmend
