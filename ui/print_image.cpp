#include "ui/print_image.h"

#include <QPainter>
#include <QPrinter>

#include "core/alpha.h"
#include "core/error.h"
#include "resample/view_fitting.h"
#include "ui/bitmap_image.h"
#include "ui/common_sizes.h"
#include "workspace/device_colours.h"

namespace pixmend {

QRect printTarget(int pageWidth, int pageHeight, int imageWidth, int imageHeight) {
  const double scale = fitScale(pageWidth, pageHeight, imageWidth, imageHeight);
  return {0, 0, roundHalfEven(imageWidth * scale), roundHalfEven(imageHeight * scale)};
}

void printImage(QPrinter& printer, const Bitmap& image) {
  if (image.isEmpty()) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect target = printTarget(page.width(), page.height(), image.width(), image.height());
  // Paper has no alpha: transparent pixels print as they look on white.
  Bitmap printed = inSrgbColours(image);
  flattenOver(printed, kWhite);
  const QImage pixels = toQImage(printed);
  QPainter painter;
  if (!painter.begin(&printer)) throw Error(kCannotStartPrintingMessage);
  // No smoothing and no lossy compression on the way to the printer: each
  // scaled pixel is one of the image's own colours.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(target, pixels);
  painter.end();
}

}  // namespace pixmend
