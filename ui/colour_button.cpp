/*
 * Keeps one colour and draws the button's icon from it. A click opens the dialog, whose result
 * goes through setColour(), the one place that changes the value, redraws the swatch and emits
 * colourChanged.
 */
#include "ui/colour_button.h"

#include <QColorDialog>
#include <QPixmap>

#include "ui/bitmap_image.h"

namespace pixmend {
namespace {

constexpr int kSwatchSize = 16;

}  // namespace

ColourButton::ColourButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setIconSize({kSwatchSize, kSwatchSize});
  showColour();
  connect(this, &QPushButton::clicked, this, &ColourButton::chooseColour);
}

void ColourButton::setColour(ColourValue colour) {
  // The top byte is dropped before comparing, so a colour differing only there counts as
  // unchanged.
  colour &= kWhite;
  if (colour == colour_) return;
  colour_ = colour;
  showColour();
  emit colourChanged(colour_);
}

void ColourButton::chooseColour() {
  const QColor chosen = QColorDialog::getColor(toQColor(colour_), this, text());
  // Cancelling the dialog gives an invalid colour: nothing changes.
  if (!chosen.isValid()) return;
  setColour(makeColour(static_cast<std::uint8_t>(chosen.red()),
                       static_cast<std::uint8_t>(chosen.green()),
                       static_cast<std::uint8_t>(chosen.blue())));
}

void ColourButton::showColour() {
  QPixmap swatch(kSwatchSize, kSwatchSize);
  swatch.fill(toQColor(colour_));
  setIcon(swatch);
}

}  // namespace pixmend
