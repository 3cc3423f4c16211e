#pragma once

#include <QPushButton>

#include "core/colour.h"

namespace pixmend {

// A button that shows a colour as its face and a caption beside it; a click
// opens the colour dialog, and a colour chosen there becomes its value.
class ColourButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ColourButton(const QString& caption, QWidget* parent = nullptr);

  // Red in the low byte, blue in the third; no top byte.
  ColourValue colour() const { return colour_; }
  // Shows colour; colourChanged follows when it differs from the one shown.
  void setColour(ColourValue colour);

 signals:
  void colourChanged(ColourValue colour);

 private:
  void chooseColour();
  void showColour();

  ColourValue colour_ = kWhite;
};

}  // namespace pixmend
