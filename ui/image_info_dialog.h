#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <string>

#include "workspace/image_information.h"

class QLabel;
class QPushButton;

namespace pixmend {

// "画像情報": the information rows of the current document, one caption and
// one value a line, the values selectable for copying; a button opens the
// photo's location on a map, and is off when it has none.
class ImageInfoDialog : public QDialog {
  Q_OBJECT

 public:
  // `openMap` is called with the map's address when the button is pressed.
  using OpenMap = std::function<void(const std::string& address)>;

  ImageInfoDialog(const ImageInformation& information, OpenMap openMap, QWidget* parent = nullptr);

  // The values' labels, in the rows' order.
  const QList<QLabel*>& values() const { return values_; }
  QPushButton* mapButton() const { return map_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QList<QLabel*> values_;
  QPushButton* map_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace pixmend
